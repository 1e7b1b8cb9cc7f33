#!/usr/bin/env bash
# Runs the time-limit check on a tree of test files made here, with entries
# with and without a time limit, at the top and in a subfolder: it must fail
# and name exactly those without one, among them those whose TIMEOUT is 0,
# below 0 or no number, and no entry with a limit below a second.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir "$tree/below"
cat > "$tree/CTestTestfile.cmake" <<'TESTS'
add_test([=[limited]=] "true")
set_tests_properties([=[limited]=] PROPERTIES TIMEOUT "5")
add_test([=[unlimited]=] "true")
set_tests_properties([=[unlimited]=] PROPERTIES RUN_SERIAL "TRUE")
add_test([=[zero_limit]=] "true")
set_tests_properties([=[zero_limit]=] PROPERTIES TIMEOUT "0")
add_test([=[negative_limit]=] "true")
set_tests_properties([=[negative_limit]=] PROPERTIES TIMEOUT "-5")
add_test([=[wordy_limit]=] "true")
set_tests_properties([=[wordy_limit]=] PROPERTIES TIMEOUT "ten")
add_test([=[short_limit]=] "true")
set_tests_properties([=[short_limit]=] PROPERTIES TIMEOUT "0.5")
subdirs("below")
TESTS
cat > "$tree/below/CTestTestfile.cmake" <<'TESTS'
add_test([=[unlimited_below]=] "true")
add_test([=[limited_below]=] "true")
set_tests_properties([=[limited_below]=] PROPERTIES TIMEOUT "60")
TESTS
expected=$'unlimited\nzero_limit\nnegative_limit\nwordy_limit\nunlimited_below'

status=0
report=$(bash "$here/every-test-has-a-time-limit.sh" "$tree" 2>&1 >/dev/null) || status=$?
named=$(sed -n 's/^every-test-has-a-time-limit: \(.*\) has no time limit (TIMEOUT)$/\1/p' <<< "$report")
if [ "$status" -eq 0 ] || [ "$named" != "$expected" ]; then
    echo "time-limits-sees-missing: the check answered $status and named:" >&2
    echo "$report" >&2
    echo "time-limits-sees-missing: it should fail and name exactly:" >&2
    echo "$expected" >&2
    exit 1
fi
echo "time-limits-sees-missing: the check names each entry without a time limit and no other"
