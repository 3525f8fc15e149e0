#!/usr/bin/env bash
# `make run`: the demo site on loopback and qlookup on it.
#
#   scripts/run.sh [BUILD]                   with a display, the window shows
#                                            there until it is closed; without
#                                            one, a tour of the site runs under
#                                            an Xvfb of its own and its
#                                            pictures are saved
#   scripts/run.sh BUILD --pictures FOLDER   the tour in any case, its pictures
#                                            written to FOLDER (`make pictures`)
#
# The site stops when the program has ended. Only what this script started is
# ended, with a bounded wait: the site and the Xvfb by their process ids, the
# Wine processes through the server of the script's own Wine prefix. No
# display, port or prefix of a test run is used, so it also works while this
# or another checkout runs its tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-build}")
pictures=""
if [ "${2:-}" = --pictures ]; then pictures=$(realpath -m "${3:?--pictures needs a folder}"); fi
state="$build/run"
# A Wine prefix of its own (booted on the first run), so that every Wine
# process in it was started by this script and can be ended at the end
# without touching a test run of the same build.
export WINEPREFIX="$state/wineprefix"
# The demo site's port in the program's default HomeUrl (its test runs a
# program built for a port of its own).
port=${QLOOKUP_RUN_PORT:-8917}
stops=(home search question dialog menu)
mkdir -p "$state"

# Processes this script started, as "pid:word" (a word of the command line
# that must still be there, so a reused process id is never ended).
started=()
runs() { grep -qa -- "$2" "/proc/$1/cmdline" 2>/dev/null; }
end() {
  local pid=${1%%:*} word=${1#*:}
  runs "$pid" "$word" || return 0
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 50); do
    runs "$pid" "$word" || return 0
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
}
# The Wine processes of the prefix (the program, its desktop, Wine's own
# services), which outlast the program by a while unless told to end; then
# what was started here, last first.
cleanup() {
  if [ -f "$WINEPREFIX/system.reg" ]; then
    wineserver -k < /dev/null > /dev/null 2>&1 || true
    timeout 10 wineserver -w < /dev/null > /dev/null 2>&1 || true
  fi
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do end "${started[i]}"; done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Waits up to ten seconds for a file to have content; false when its writer ended first.
wait_for_file() {
  local file=$1 pid=$2
  for _ in $(seq 100); do
    [ -s "$file" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

rm -f "$state/demo.out"
python3 "$root/demo/server.py" --port "$port" --log "$state/demo.log" > "$state/demo.out" 2> "$state/demo.err" &
started+=("$!:server.py")
if ! wait_for_file "$state/demo.out" "$!"; then
  cat "$state/demo.err" >&2
  echo "the demo site did not start (is another 'make run' open?)" >&2
  exit 1
fi

if [ -z "${DISPLAY:-}" ] || [ -n "$pictures" ]; then
  # An X server of its own on a display number it picks itself (in a session
  # of its own: Ctrl+C ends it through the cleanup, after the programs on it).
  rm -f "$state/display"
  setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$state/display" < /dev/null > /dev/null 2>&1 &
  started+=("$!:Xvfb")
  wait_for_file "$state/display" "$!" || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(cat "$state/display")"
  headless=1
else
  headless=""
fi

# The program runs from a folder of its own, where it writes node.dll from
# its own image (removed first, so a rebuilt engine is the one that runs).
cp "$build/bin/qlookup.exe" "$state/"
rm -f "$state/node.dll"

if [ -z "$headless" ]; then
  # The user's window manager frames and moves the window (the tests turn that off).
  "$root/scripts/wine-run" reg delete 'HKCU\Software\Wine\X11 Driver' /v Managed /f > /dev/null 2>&1 || true
  echo "qlookup is open on $DISPLAY; the demo site is at http://127.0.0.1:$port/ until it closes" \
    "(log: $state/demo.log)."
  # Waited for in the background, so that Ctrl+C ends the run (the program
  # itself takes no notice of it) and the cleanup closes the program.
  "$root/scripts/wine-run" "$state/qlookup.exe" < /dev/null &
  wait $! || true
  exit 0
fi

# The tour, in a Wine desktop (which gives the window its frame). The desktop
# closes by itself once the tour and the program have ended.
shots="$state/pictures"
rm -rf "$shots"
mkdir -p "$shots"
timeout 180 "$root/scripts/wine-run" explorer /desktop=qlookup-run,1024x768 "$build/bin/tour.exe" \
  "Z:$state/qlookup.exe" "Z:$shots" < /dev/null &
wait $! || true
out=${pictures:-$shots}
mkdir -p "$out"
saved=()
for stop in "${stops[@]}"; do
  [ -f "$shots/$stop.bmp" ] || continue
  python3 "$root/scripts/bmp2png.py" "$shots/$stop.bmp" "$out/$stop.png"
  rm -f "$shots/$stop.bmp"
  saved+=("$out/$stop.png")
done
echo "No display needed: qlookup ran under Xvfb on $DISPLAY and toured the demo site; pictures:"
printf '  %s\n' "${saved[@]}"
if [ ${#saved[@]} -ne ${#stops[@]} ]; then
  echo "the tour stopped early: ${#saved[@]} of ${#stops[@]} pictures" >&2
  exit 1
fi
