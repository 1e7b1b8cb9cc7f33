#!/usr/bin/env bash
# Checks that every CTest entry of a configured build tree has a time limit
# (TIMEOUT): an entry without one that hangs holds the whole run until
# someone kills it. Names each entry without one: a TIMEOUT of 0 or less is
# none to CTest, and one that is no number it reads as 0.
#   every-test-has-a-time-limit.sh <build tree>
# CTest lists the entries from a copy of the tree's test files: listing them
# in the tree itself would write over the log of the run going on there.
set -euo pipefail
tree=$(cd "${1:?usage: every-test-has-a-time-limit.sh <build tree>}" && pwd)
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
(cd "$tree" && find . -name wineprefix -prune -o -name CTestTestfile.cmake -print) | while read -r file; do
    mkdir -p "$copy/$(dirname "$file")"
    cp "$tree/$file" "$copy/$file"
done

ctest --test-dir "$copy" --show-only=json-v1 | python3 -c '
import json
import sys

entries = json.load(sys.stdin)["tests"]
unlimited = [entry["name"] for entry in entries
             if not any(p["name"] == "TIMEOUT" and p["value"] > 0 for p in entry.get("properties", []))]
for name in unlimited:
    print(f"every-test-has-a-time-limit: {name} has no time limit (TIMEOUT)", file=sys.stderr)
if unlimited or not entries:
    sys.exit(1)
print(f"every-test-has-a-time-limit: each of the {len(entries)} entries has a time limit")
'
