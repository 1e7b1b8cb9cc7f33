#!/usr/bin/env bash
# Runs a GoogleTest program of a build tree under Wine, as CTest runs every
# test program:
#   run-test-program.sh <build tree> <program> [<preparation> [arguments]...]
# The program runs in its own scratch folder, <tree>/testrun/<program's
# name>, emptied first: no test may pass on a file that an earlier run left
# there. A preparation, when given, runs in the emptied folder before the
# program; one that fails fails the run, and the program does not start.
#
# The program passes only when GoogleTest's closing line is there, no test
# failed or skipped, Wine told of no unhandled exception and the exit code
# is 0. Neither the lines nor the exit code is enough alone: a program that
# dies part way (a stack overflow late in a long run) can still end with exit
# code 0 under Wine, and so, now and then, can one that crashes after its
# summary (in a global destructor), which has printed a whole summary. Wine
# tells every unhandled exception, whatever exit code follows. The set-up
# installs all that a test needs and the preparations make the rest, so a
# test has nothing to skip for: one that skips stands for something missing
# that would have been tested, and is named.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
tree=$(cd "$1" && pwd)
program=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
shift 2
name=$(basename "$program" .exe)
scratch=$tree/testrun/$name
closing_line='^\[  PASSED  \] [0-9]+ tests?\.'
failed_line='^\[  FAILED  \]'
unhandled_exception_line='^wine: Unhandled '

# The output lies beside the scratch folder, inside the tree: CTest ends a
# run at its time limit by killing every process of it, so the removal at
# the end never runs, and the next run removes what such a run left.
output=$tree/testrun/$name.output
rm -rf "$scratch"
mkdir -p "$scratch"
: > "$output"
trap 'rm -f "$output"' EXIT
cd "$scratch"

# Runs the command with its output appended to the file, not a pipe: a
# program a test started and left running would hold a pipe open, and so do
# the prefix's services, which the first Wine program of an idle prefix
# starts with its output and which last until the prefix's last program
# ends. The command's part of the file is shown as it grows. Answers the
# command's exit code.
run_into_output() {
    local shown_from
    shown_from=$(($(stat -c %s "$output") + 1))
    "$@" >> "$output" 2>&1 &
    local command=$!
    tail --pid="$command" -c "+$shown_from" -f "$output"
    local status=0
    wait "$command" || status=$?
    return "$status"
}

# The names of the tests that GoogleTest's summary lists as skipped, a line
# each: those after its line "[  SKIPPED ] N tests, listed below:".
skipped_tests() {
    awk '/^\[  SKIPPED \] [0-9]+ tests?, listed below:/ { listing = 1; next }
         listing && /^\[  SKIPPED \] / { sub(/^\[  SKIPPED \] /, ""); sub(/,.*/, ""); print; next }
         { listing = 0 }' "$output"
}

if [ $# -gt 0 ]; then
    status=0
    run_into_output "$@" || status=$?
    if [ "$status" -ne 0 ]; then
        echo "run-test-program: $name: the preparation failed with exit code $status: $*" >&2
        exit 1
    fi
fi
status=0
run_into_output "$repo/tools/wine-run.sh" "$tree" "$program" || status=$?

faults=()
grep -Eq "$closing_line" "$output" || faults+=("no closing line of GoogleTest")
if grep -Eq "$failed_line" "$output"; then
    faults+=("a test failed")
fi
mapfile -t skipped < <(skipped_tests)
if [ ${#skipped[@]} -gt 0 ]; then
    names=$(printf '%s, ' "${skipped[@]}")
    faults+=("${#skipped[@]} test$([ ${#skipped[@]} -eq 1 ] || echo s) skipped: ${names%, }")
fi
if grep -Eq "$unhandled_exception_line" "$output"; then
    faults+=("Wine told of an unhandled exception")
fi
[ "$status" -eq 0 ] || faults+=("exit code $status")
for fault in "${faults[@]}"; do
    echo "run-test-program: $name: $fault" >&2
done
[ ${#faults[@]} -eq 0 ]
