#!/usr/bin/env bash
# Runs the links check on a fixture whose pages hold links of every kind:
# it must fail and name exactly the links that do not resolve.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
expected=$'README.md:5: (docs/missing.md)\nREADME.md:6: (docs/a.md#no-such-heading)\nREADME.md:14: (docs/titled-missing.md)\ndocs/a.md:13: (#twice-2)\ndocs/a.md:16: (#fenced)'

status=0
report=$(bash "$here/docs-links.sh" "$here/docs-links-fixture" 2>&1 >/dev/null) || status=$?
named=$(sed -n 's/^docs-links: \([^ ]*:[0-9]*: ([^)]*)\).*/\1/p' <<< "$report")
if [ "$status" -eq 0 ] || [ "$named" != "$expected" ]; then
    echo "docs-links-sees-broken: the check answered $status and named:" >&2
    echo "$report" >&2
    echo "docs-links-sees-broken: it should fail and name exactly:" >&2
    echo "$expected" >&2
    exit 1
fi
echo "docs-links-sees-broken: the check names each broken link of the fixture and no other"
