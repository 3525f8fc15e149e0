#!/usr/bin/env bash
# Runs the driver's small-screen test on an 800 x 600 display. Wine takes the
# screen size from the first display its server meets, so this run has a
# server of its own: a copy of the warm prefix, on a display of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
prefix="$root/build/wineprefix-small"
[ -d "$prefix" ] || { [ -d "$root/build/wineprefix" ] && cp -a "$root/build/wineprefix" "$prefix"; } || true
status=0
env -u DISPLAY WINEPREFIX="$prefix" QLOOKUP_XVFB_DISPLAY=:98 QLOOKUP_SCREEN=800x600x24 \
  "$root/scripts/wine-run" "$@" || status=$?
WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
exit $status
