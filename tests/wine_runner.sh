#!/usr/bin/env bash
# The Wine runner from outside: nothing it starts holds the caller's output
# (a reader of its output ends when the run ends, although the Wine server and
# its daemons, started by this very run, live on), and a display it starts
# itself is gone when the run ends.
#   wine_runner.sh BUILD_DIR
# It uses a Wine prefix and a display of its own (100 above the tests'), so
# the server it starts cold is no other test's.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
source "$root/scripts/display.sh"
prefix="$build/wineprefix-small"
[ -d "$prefix" ] || cp -a "$build/wineprefix" "$prefix"
base=${QLOOKUP_XVFB_DISPLAY:-:97}
display=":$(( ${base#:} + 100 ))"
work=$(mktemp -d)
failed=0
fail() { echo "FAIL: $1"; failed=1; }

# Runs the runner with its output and its errors going to a reader that must
# see the end of them within a minute.
run_read() {  # run_read ENV...
  rm -f "$work/fifo" "$work/out"
  mkfifo "$work/fifo"
  timeout 30 cat "$work/fifo" > "$work/out" &
  local reader=$!
  env "$@" WINEPREFIX="$prefix" QLOOKUP_XVFB_DISPLAY="$display" "$root/scripts/wine-run" cmd /c echo ran \
    > "$work/fifo" 2>&1 </dev/null
  wait "$reader"
}

WINEPREFIX="$prefix" wineserver -k </dev/null >/dev/null 2>&1
start_display "$display" 800x600x24
run_read DISPLAY="$display" || fail "with a display given, the output was held after the run"
grep -q ran "$work/out" || fail "with a display given, the program's output is missing"
WINEPREFIX="$prefix" wineserver -k </dev/null >/dev/null 2>&1
stop_display

run_read -u DISPLAY || fail "without a display, the output was held after the run"
grep -q ran "$work/out" || fail "without a display, the program's output is missing"
display_live "$display" && fail "the display the run started is still there"

WINEPREFIX="$prefix" wineserver -k </dev/null >/dev/null 2>&1
rm -rf "$work"
[ $failed -eq 0 ] && echo "wine runner: 1 passed, 0 failed" || echo "wine runner: 0 passed, 1 failed"
exit $failed
