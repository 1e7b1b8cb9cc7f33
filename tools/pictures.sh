#!/usr/bin/env bash
# Makes the README's pictures again, on a virtual display of their own:
#   docs/launcher.png  the start dialog, saved as tools/run.sh saves it
#   docs/menu.png      _Hollowmere.exe --frames 30 --fixed-dt 0.05 --screenshot menu.bmp
#   docs/race.png      _Hollowmere.exe --frames 500 --fixed-dt 0.05 --screenshot race.bmp
# The game's two run, as their captions say, each in a fresh folder of demo
# data that demo_data.exe writes. Everything runs in the 64-bit build, which
# runs under Wine on every machine here. A picture whose pixels did not
# change is left as it was.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
tree=$repo/build/x64
docs=$repo/docs
# The captions' commands, word for word.
menu_run=(--frames 30 --fixed-dt 0.05 --screenshot menu.bmp)
race_run=(--frames 500 --fixed-dt 0.05 --screenshot race.bmp)

say() { echo "pictures.sh: $*"; }

# Saves the image as the PNG picture, unless the picture shows the same
# pixels already.
save_png() {
    local image=$1 picture=$2
    if [ -f "$picture" ] && [ "$(compare -metric AE "$image" "$picture" null: 2>&1 || true)" = 0 ]; then
        say "${picture#"$repo"/} is current"
        return
    fi
    convert "$image" -strip -define png:exclude-chunks=date,time "$picture"
    say "saved ${picture#"$repo"/}"
}

# Runs the game with the arguments in a fresh folder of demo data, inside
# the run's scratch folder, and saves its last frame, the file its last
# argument names, as the picture.
shoot_game() {
    local picture=$1
    shift
    local folder=$scratch/${picture%.png}
    mkdir "$folder"
    (cd "$folder" && "$repo/tools/wine-run.sh" "$tree" "$tree/demo/demo_data.exe" . &&
        "$repo/tools/wine-run.sh" "$tree" "$tree/_Hollowmere.exe" "$@")
    save_png "$folder/${*: -1}" "$docs/$picture"
}

make_pictures() {
    # Removed however the run ends, a failed step too.
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    bash "$repo/tools/run.sh" --on-virtual-display "$tree" 0
    save_png "$repo/build/launcher.png" "$docs/launcher.png"
    shoot_game menu.png "${menu_run[@]}"
    shoot_game race.png "${race_run[@]}"
    # Wine's server outlives the game by a few seconds: the virtual display
    # stays until it has gone.
    source "$repo/tools/wine-env.sh" "$tree"
    wineserver -w
}

if [ "${1:-}" = --on-virtual-display ]; then
    make_pictures
    exit 0
fi

bash "$repo/tools/build.sh" x86_64 Hollowmere _Hollowmere demo_data
bash "$repo/tools/wine-prefix.sh" "$tree"
exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --on-virtual-display
