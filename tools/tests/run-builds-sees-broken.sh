#!/usr/bin/env bash
# Runs the run.sh check (run-builds-what-it-starts.sh) on copies of
# tools/run.sh, each broken in one way: the check must fail each copy and
# name exactly the forms of run.sh that the fault shows in.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# the fault | how run.sh is broken (a sed script) | the forms it shows in,
# named as the check names them, with ", " between them
on_display='run.sh on display :99, run.sh --game on display :99'
without_display='run.sh without a display, run.sh --game without a display'
faults=(
    "the launcher alone built|s/^program_targets=(Hollowmere _Hollowmere)\$/program_targets=(Hollowmere)/|$on_display, $without_display"
    '--game starting the launcher|s/^    program=_Hollowmere\.exe$/    program=Hollowmere.exe/|run.sh --game on display :99'
    "the program started outside its tree|/^    cd \"\\\$tree\"\$/d|$on_display"
    "the virtual display's line without its bash|s/ bash \"\$0\" --on-virtual-display/ \"\$0\" --on-virtual-display/|$without_display"
)
failed=0
for row in "${faults[@]}"; do
    IFS='|' read -r fault breaking expected <<< "$row"
    broken=$scratch/run.sh
    sed "$breaking" "$repo/tools/run.sh" > "$broken"
    if cmp -s "$broken" "$repo/tools/run.sh"; then
        echo "run-builds-sees-broken: '$fault' breaks nothing: its sed script no longer matches tools/run.sh" >&2
        failed=1
        continue
    fi
    status=0
    report=$(bash "$here/run-builds-what-it-starts.sh" "$broken" 2>&1 >/dev/null) || status=$?
    named=$(sed -n 's/^run-builds-what-it-starts: \(run\.sh.*\) ended with .*/\1/p' <<< "$report" | paste -sd ',' \
            | sed 's/,/, /g')
    if [ "$status" -eq 0 ] || [ "$named" != "$expected" ]; then
        echo "run-builds-sees-broken: with $fault the check answered $status and named the forms '$named'," \
             "it should fail and name '$expected':" >&2
        echo "$report" >&2
        failed=1
    fi
done
[ "$failed" -eq 0 ] || exit 1
echo "run-builds-sees-broken: the check fails each broken run.sh and names the forms the fault shows in"
