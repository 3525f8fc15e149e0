#!/usr/bin/env bash
# `make run` (scripts/run.sh) from outside, in a build folder of its own that
# holds a program built for a port of its own, so that neither a user's
# `make run` nor the walk's site is met:
#   make-run.sh BUILD_DIR PROGRAM PORT
# Without a display the tour saves its five pictures and the run ends with 0;
# with one the program shows the site until Ctrl+C, which ends the run with
# 130. After each the site's port is closed and no process of the run's Wine
# prefix is left; the X server the first run started is gone.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
program=$2
port=$3
source "$root/scripts/display.sh"
here="$build/make-run"
prefix="$here/run/wineprefix"
mkdir -p "$here/bin" "$here/run"
cp "$program" "$here/bin/qlookup.exe"
cp "$build/bin/tour.exe" "$here/bin/"
# A copy of the warm prefix, instead of booting one in every test run.
[ -d "$prefix" ] || cp -a "$build/wineprefix" "$prefix"
work=$(mktemp -d)
failed=0
fail() { echo "FAIL: $1"; failed=1; }

site_open() { (exec 3<> "/dev/tcp/127.0.0.1/$port") 2> /dev/null; }
left_behind() {
  local environ
  for environ in /proc/[0-9]*/environ; do
    if tr '\0' '\n' 2> /dev/null < "$environ" | grep -qx "WINEPREFIX=$prefix"; then
      environ=${environ#/proc/}
      echo "${environ%/environ}"
    fi
  done
}
check_ended() {  # check_ended WHICH-RUN
  site_open && fail "$1: the site still answers"
  local pids
  pids=$(left_behind)
  [ -z "$pids" ] || fail "$1: processes of its Wine prefix are left: $(echo $pids)"
}

rm -f "$here/run/demo.log"
env -u DISPLAY QLOOKUP_RUN_PORT="$port" "$root/scripts/run.sh" "$here" --pictures "$work/pictures" \
  > "$work/out" 2>&1 < /dev/null
status=$?
[ $status -eq 0 ] || fail "without a display: exit $status; $(tail -3 "$work/out")"
for stop in home search question dialog menu; do
  [ "$(head -c 4 "$work/pictures/$stop.png" 2> /dev/null | tail -c 3)" = PNG ] || fail "no picture $stop.png"
done
display_live ":$(cat "$here/run/display")" && fail "without a display: its X server is still there"
check_ended "without a display"

# Ctrl+C reaches the run's process group, as it does from a terminal (a job
# of its own, which does not ignore it as a script's background commands do);
# the program is open once it has asked the site for the home page.
rm -f "$here/run/demo.log"
set -m
QLOOKUP_RUN_PORT="$port" "$root/scripts/run.sh" "$here" > "$work/out" 2>&1 < /dev/null &
run=$!
set +m
for _ in $(seq 600); do
  grep -qs '"GET / HTTP/1.1" 200' "$here/run/demo.log" && break
  kill -0 $run 2> /dev/null || break
  sleep 0.1
done
grep -qs '"GET / HTTP/1.1" 200' "$here/run/demo.log" || fail "with a display: the program did not ask for the home page"
kill -INT -- -$run 2> /dev/null
for _ in $(seq 300); do kill -0 $run 2> /dev/null || break; sleep 0.1; done
if kill -0 $run 2> /dev/null; then
  fail "with a display: the run goes on after Ctrl+C"
  kill -KILL -- -$run 2> /dev/null
  WINEPREFIX="$prefix" wineserver -k < /dev/null > /dev/null 2>&1
fi
wait $run
status=$?
[ $status -eq 130 ] || fail "with a display, after Ctrl+C: exit $status; $(tail -3 "$work/out")"
check_ended "with a display"

rm -rf "$work"
[ $failed -eq 0 ] && echo "make run: 1 passed, 0 failed" || echo "make run: 0 passed, 1 failed"
exit $failed
