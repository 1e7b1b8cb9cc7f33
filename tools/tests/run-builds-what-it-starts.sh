#!/usr/bin/env bash
# Runs tools/run.sh, in each of its forms, from a scratch copy whose build,
# prefix, demo-data and Wine scripts (and xvfb-run) only write down what they
# were asked: each form must build both programs, the launcher and the game
# it starts, and start its program in the tree it built. Needs no Wine, no
# display and no build.
#   run-builds-what-it-starts.sh [<run.sh to check>]    (default tools/run.sh)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
checked=${1:-$repo/tools/run.sh}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/tools" "$scratch/fakes"
cp "$checked" "$scratch/tools/run.sh"
asked=$scratch/asked

# Each fake writes its name and arguments, paths relative to the scratch
# copy. A call of a shape it does not expect it writes down as unexpected and
# fails at once: a broken run.sh must fail the check, not leave a fake
# waiting or looping.
fake() {
    local path=$1 expected=$2 body=$3
    cat > "$path" <<FAKE
#!/usr/bin/env bash
root='$scratch/'
note() { local line="\$*"; echo "\${line//"\$root"/}" >> "$asked"; }
$expected || { note unexpected: "\$(basename "\$0")" "\$@"; exit 1; }
$body
FAKE
    chmod +x "$path"
}
# The build makes its tree, as the real one does: run.sh enters it.
fake "$scratch/tools/build.sh" '[ "$1" = i686 ] || [ "$1" = x86_64 ]' 'note build.sh "$@"
[ "$1" = i686 ] && tree=build || tree=build/x64
mkdir -p "$(dirname "$0")/../$tree"'
fake "$scratch/tools/wine-prefix.sh" '[ $# -eq 1 ]' 'note wine-prefix.sh "$@"'
fake "$scratch/tools/demo-data.sh" '[ $# -eq 1 ]' 'note demo-data.sh "$@"'
fake "$scratch/tools/wine-run.sh" '[ $# -eq 2 ]' 'note wine-run.sh "$@" in "$PWD"'
# Only what it runs on the virtual display; its own options are left out.
fake "$scratch/fakes/xvfb-run" '[ $# -ge 4 ] && [ "$1" = -a ] && [ "$2" = -s ] && [ "$4" = bash ]' 'shift 3
note xvfb-run "$@"'
# What runs only on a display: run.sh hands that to the scripts above.
for tool in wine wine64 wineserver xdotool import; do
    fake "$scratch/fakes/$tool" false ''
done

# form of run.sh | display | what it runs last, in the tree it built
cases=(
    "|:99|wine-run.sh <tree> <tree>/Hollowmere.exe in <tree>"
    "--game|:99|wine-run.sh <tree> <tree>/_Hollowmere.exe in <tree>"
    "||xvfb-run bash tools/run.sh --on-virtual-display <tree> 0"
    "--game||xvfb-run bash tools/run.sh --on-virtual-display <tree> 1"
)
failed=0
for row in "${cases[@]}"; do
    IFS='|' read -r form display last <<< "$row"
    rm -rf "$asked" "$scratch/build"
    status=0
    # shellcheck disable=SC2086
    (unset DISPLAY; [ -z "$display" ] || export DISPLAY=$display
     PATH=$scratch/fakes:$PATH bash "$scratch/tools/run.sh" $form) > /dev/null 2>&1 || status=$?
    width=$(awk '$1 == "build.sh" { print $2; exit }' "$asked" 2>/dev/null || true)
    [ "$width" = i686 ] && tree=build || tree=build/x64
    expected="build.sh $width Hollowmere _Hollowmere
wine-prefix.sh $tree
demo-data.sh $tree
${last//<tree>/$tree}"
    got=$(cat "$asked" 2>/dev/null || true)
    if [ "$status" -ne 0 ] || [ "$got" != "$expected" ]; then
        where="without a display"
        [ -z "$display" ] || where="on display $display"
        echo "run-builds-what-it-starts: run.sh${form:+ $form} $where ended with $status and asked:" >&2
        echo "$got" >&2
        echo "run-builds-what-it-starts: it should have asked:" >&2
        echo "$expected" >&2
        failed=1
    fi
done
[ "$failed" -eq 0 ] || exit 1
echo "run-builds-what-it-starts: each form of run.sh builds both programs and starts its own in the tree it built"
