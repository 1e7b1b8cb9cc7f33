#!/usr/bin/env bash
# Makes a build tree's Wine prefix once: wine-prefix.sh <build tree>. The
# crash dialog is turned off so that a crashing test fails at once instead of
# waiting on a window nobody sees.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh" "$1"
if [ ! -f "$WINEPREFIX/.hollowmere-ready" ]; then
    rm -rf "$WINEPREFIX"
    "$hm_wine" wineboot -i >/dev/null 2>&1
    "$hm_wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.hollowmere-ready"
fi
# Text files open in Notepad, as on Windows, so the launcher's "Readme.txt"
# button shows the readme: Wine's own set-up knows the kind "txtfile" but
# gives it no extension. Its own mark, so prefixes made before it get it too.
if [ ! -f "$WINEPREFIX/.hollowmere-txt-opens" ]; then
    "$hm_wine" reg add 'HKCR\.txt' /ve /d txtfile /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.hollowmere-txt-opens"
fi
