#!/usr/bin/env bash
# Runs the test program test_rule_probe through CTest, as CTest runs every
# test program, armed in turn to fail each way a test program can (see
# tools/tests/test-rule-probe/TestRuleProbe.cpp): the unarmed run must pass,
# and each armed run must fail for its own fault and no other. Before each
# run a file is planted in the probe's scratch folder, which the probe must
# not find there. Then it runs the runner alone on a stand-in tree, where no
# program starts: a preparation that fails must fail the run for that
# alone, and a run killed part way, as CTest kills one at its time limit,
# must leave nothing in the system's temporary folder, nor in the tree
# after the next run.
#   test-rule-sees-failures.sh <build tree>
set -euo pipefail
tree=$(cd "${1:?usage: test-rule-sees-failures.sh <build tree>}" && pwd)
probe_tests=$tree/tools/tests/test-rule-probe
probe_scratch=$tree/testrun/test_rule_probe

# arm | what the rule finds wrong, ";" between the faults (none: it passes),
# as an extended regular expression: Wine ends a program that crashed after
# its summary now and then with exit code 0, and the rule must fail it all
# the same
cases=(
    "|"
    "fail|a test failed;exit code N"
    "crash-after-summary|Wine told of an unhandled exception(;exit code N)?"
    "abort-after-summary|exit code N"
    "exit-before-summary|no closing line of GoogleTest"
    "skip|1 test skipped: TestRuleProbe.SkipsWhenArmedTo"
)
failed=0
for row in "${cases[@]}"; do
    IFS='|' read -r arm expected <<< "$row"
    mkdir -p "$probe_scratch"
    echo "a file an earlier run left behind" > "$probe_scratch/planted-by-test-rule-sees-failures.txt"
    status=0
    output=$(env -u GTEST_FILTER HM_TEST_RULE_PROBE="$arm" \
                 ctest --test-dir "$probe_tests" -R '^test_rule_probe$' --no-tests=error --output-on-failure 2>&1) \
        || status=$?
    found=$(sed -n 's/^run-test-program: test_rule_probe: //p' <<< "$output" \
            | sed 's/^exit code [0-9]*$/exit code N/' | paste -sd ';')
    if [ -z "$expected" ] && [ "$status" -eq 0 ] && [ -z "$found" ]; then
        continue
    fi
    if [ -n "$expected" ] && [ "$status" -ne 0 ] && [[ $found =~ ^($expected)$ ]]; then
        continue
    fi
    echo "test-rule-sees-failures: the probe armed to '${arm:-nothing}' ended CTest with $status," \
         "the rule found '$found', it should find '$expected':" >&2
    echo "$output" >&2
    failed=1
done

runner=$(dirname "$0")/run-test-program.sh
stand_in=$(mktemp -d)
trap 'rm -rf "$stand_in"' EXIT
mkdir "$stand_in/tree" "$stand_in/temp"
program=$stand_in/tree/stand_in.exe
left_in_temp() { find "$stand_in/temp" -mindepth 1 | paste -sd ' '; }

# Killed in its preparation, with every process of the run at once, as
# CTest kills a run; job control gives the run a process group of its own.
set -m
TMPDIR=$stand_in/temp bash "$runner" "$stand_in/tree" "$program" \
    bash -c 'touch "$1"; exec sleep 60' preparation "$stand_in/preparing" > /dev/null 2>&1 &
killed=$!
set +m
for _ in $(seq 100); do
    [ -e "$stand_in/preparing" ] && break
    sleep 0.1
done
kill -KILL -- "-$killed"
wait "$killed" 2> /dev/null || true
if [ -n "$(left_in_temp)" ]; then
    echo "test-rule-sees-failures: a run killed part way left in the temporary folder: $(left_in_temp)" >&2
    failed=1
fi

status=0
output=$(TMPDIR=$stand_in/temp bash "$runner" "$stand_in/tree" "$program" false 2>&1) || status=$?
found=$(sed -n 's/^run-test-program: stand_in: //p' <<< "$output" | paste -sd ';')
expected="the preparation failed with exit code 1: false"
if [ "$status" -eq 0 ] || [ "$found" != "$expected" ]; then
    echo "test-rule-sees-failures: a run whose preparation fails ended with $status," \
         "the rule found '$found', it should find '$expected':" >&2
    echo "$output" >&2
    failed=1
fi
left_in_tree=$(ls -A "$stand_in/tree/testrun" | paste -sd ' ')
if [ "$left_in_tree" != stand_in ] || [ -n "$(left_in_temp)" ]; then
    echo "test-rule-sees-failures: after a killed run and the next, the tree's test folder holds" \
         "'$left_in_tree' (only stand_in, the scratch folder, should be there)" \
         "and the temporary folder '$(left_in_temp)'" >&2
    failed=1
fi

[ "$failed" -eq 0 ] || exit 1
echo "test-rule-sees-failures: the rule passes the whole run and fails each fault for that fault alone;" \
     "a failed preparation fails the run, and a killed run leaves nothing behind"
