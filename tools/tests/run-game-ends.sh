#!/usr/bin/env bash
# Plays "tools/run.sh --game" in a built tree, on a virtual display of its
# own, while another client holds the keyboard: a key typed at whichever
# window has the focus goes to that client, never to the game, however the
# focus moves. The Escape that ends the game must be sent to the game's
# window itself. A key typed at the focused window went out, on a busy
# machine, before the game's window had the focus, and the game ran on; here
# that focus never comes, so such a key fails every run, not now and then.
#   run-game-ends.sh <build tree>
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
tree=$(cd "${1:?usage: run-game-ends.sh <build tree>}" && pwd)
# How long the keyboard's holder may take to start.
hold_wait_steps=40
hold_step_seconds=0.25

if [ "${2:-}" != --on-virtual-display ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$tree" --on-virtual-display
fi

source "$repo/tools/wine-env.sh" "$tree"
holding=$(mktemp)
output=$(mktemp)
python3 "$repo/tools/tests/hold-keyboard.py" > "$holding" &
holder=$!
end_all() {
    kill "$holder" 2>/dev/null
    # A game that Escape did not reach is still running.
    wineserver -k 2>/dev/null || true
    rm -f "$holding" "$output"
}
trap end_all EXIT

for _ in $(seq "$hold_wait_steps"); do
    grep -q '^holding the keyboard$' "$holding" && break
    kill -0 "$holder" 2>/dev/null || break
    sleep "$hold_step_seconds"
done
if ! grep -q '^holding the keyboard$' "$holding"; then
    echo "run-game-ends: nothing holds the keyboard" >&2
    exit 1
fi

# Into a file, not a pipe: a game that did not end would hold a pipe open.
status=0
bash "$repo/tools/run.sh" --on-virtual-display "$tree" 1 > "$output" 2>&1 || status=$?
if [ "$status" -ne 0 ] || ! grep -q '^run.sh: the game ended$' "$output"; then
    echo "run-game-ends: Escape did not end the game (exit code $status):" >&2
    grep '^run.sh: ' "$output" >&2 || true
    exit 1
fi
echo "run-game-ends: Escape ended the game while another client held the keyboard"
