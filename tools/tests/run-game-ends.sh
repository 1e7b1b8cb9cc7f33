#!/usr/bin/env bash
# Plays "tools/run.sh --game" in a built tree, on a virtual display of its
# own, while another window keeps taking the keyboard focus: the Escape that
# ends the game must reach the game's window whichever window has the focus.
# A key typed at the focused window went out, on a busy machine, before the
# game's window had the focus, and the game ran on.
#   run-game-ends.sh <build tree>
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
tree=$(cd "${1:?usage: run-game-ends.sh <build tree>}" && pwd)

if [ "${2:-}" != --on-virtual-display ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$tree" --on-virtual-display
fi

source "$repo/tools/wine-env.sh" "$tree"
xmessage -geometry +700+600 "takes the focus" &
other=$!
thief=""
end_all() {
    [ -n "$thief" ] && kill "$thief" 2>/dev/null
    kill "$other" 2>/dev/null
    # A game that Escape did not reach is still running.
    wineserver -k 2>/dev/null || true
}
trap end_all EXIT

other_window=""
for _ in $(seq 40); do
    other_window=$(xdotool search --onlyvisible --name '^xmessage$' 2>/dev/null | head -n 1 || true)
    [ -n "$other_window" ] && break
    sleep 0.25
done
if [ -z "$other_window" ]; then
    echo "run-game-ends: the window that takes the focus did not open" >&2
    exit 1
fi
# Without a pause, so that the focus is as often away from the game as on it.
(while :; do xdotool windowfocus "$other_window" 2>/dev/null || true; done) &
thief=$!

# Into a file, not a pipe: a game that did not end would hold a pipe open.
output=$(mktemp)
status=0
bash "$repo/tools/run.sh" --on-virtual-display "$tree" 1 > "$output" 2>&1 || status=$?
if [ "$status" -ne 0 ] || ! grep -q '^run.sh: the game ended$' "$output"; then
    echo "run-game-ends: Escape did not end the game (exit code $status):" >&2
    grep '^run.sh: ' "$output" >&2 || true
    rm -f "$output"
    exit 1
fi
rm -f "$output"
echo "run-game-ends: Escape ended the game while another window kept taking the focus"
