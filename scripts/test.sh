#!/usr/bin/env bash
# Runs every test: the stand-in's portable core natively (clang, with
# sanitizers, its fuzz targets briefly), then the program, the stand-in and
# the end-to-end tests under Wine. With a second argument, only the tests
# under Wine whose names match it (`make soak` runs the soaks so).
#   test.sh [BUILD_DIR [NAME_PATTERN]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$root" && realpath "${1:-build}")
only=${2:-}
cd "$root"
source scripts/display.sh

if [ -z "$only" ]; then
  cmake -S tests/host -B "$build-host" -G "Unix Makefiles" -DCMAKE_CXX_COMPILER=clang++ > /dev/null
  cmake --build "$build-host" -j"$(nproc)"
  (cd "$build-host" && ctest --output-on-failure -j"$(nproc)")
fi

# The tests run on a display of their own (Xvfb), whatever the caller has, in
# the build folder's Wine prefix. The display, the Wine server and its daemons
# end with this run.
export WINEPREFIX="$build/wineprefix"
finish() {
  wineserver -k </dev/null >/dev/null 2>&1 || true
  stop_display
}
trap finish EXIT
export DISPLAY="${QLOOKUP_XVFB_DISPLAY:-:97}"
start_display "$DISPLAY" 1280x1024x24

# Boot the Wine prefix and start its server once, before the first test.
scripts/wine-run cmd /c exit </dev/null >/dev/null 2>&1
# No window manager runs on the test display: windows that Wine leaves to one
# wait two seconds for it on every hide, so the tests' windows are Wine's own.
scripts/wine-run reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f > /dev/null
(cd "$build" && ctest --output-on-failure ${only:+-R "$only"})
