#!/usr/bin/env bash
# Runs the driver's small-screen test on an 800 x 600 display:
#   small-screen.sh BUILD_DIR E2E_TESTS [ARGS...]
# Wine takes the screen size from the first display its server meets, so this
# run has a server of its own: a copy of the warm prefix, on a display of its
# own (100 above the tests' display, so parallel runs do not meet).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
shift
prefix="$build/wineprefix-small"
[ -d "$prefix" ] || { [ -d "$build/wineprefix" ] && cp -a "$build/wineprefix" "$prefix"; } || true
base=${QLOOKUP_XVFB_DISPLAY:-:97}
status=0
env -u DISPLAY WINEPREFIX="$prefix" QLOOKUP_XVFB_DISPLAY=":$(( ${base#:} + 100 ))" QLOOKUP_SCREEN=800x600x24 \
  "$root/scripts/wine-run" "$@" || status=$?
WINEPREFIX="$prefix" wineserver -k </dev/null >/dev/null 2>&1 || true
exit $status
