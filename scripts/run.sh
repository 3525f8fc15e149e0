#!/usr/bin/env bash
# Starts the demo site on loopback and qlookup on it. With a display the
# window shows there until it is closed; without one it runs under Xvfb, a
# screenshot is saved, and the program is closed again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$root" && realpath "${1:-build}")
state="$build/run"
mkdir -p "$state"

python3 "$root/demo/server.py" --port 8917 --daemon --pidfile "$state/demo.pid" || {
  echo "the demo server could not start on 127.0.0.1:8917 (is it running already?)" >&2
}
trap '[ -f "$state/demo.pid" ] && kill "$(cat "$state/demo.pid")" 2>/dev/null; rm -f "$state/demo.pid"' EXIT

# The program runs from a folder of its own, where it writes node.dll on first run.
cp "$build/bin/qlookup.exe" "$state/"
if [ -n "${DISPLAY:-}" ]; then
  # The user's window manager frames and moves the window (the tests turn that off).
  "$root/scripts/wine-run" reg delete 'HKCU\Software\Wine\X11 Driver' /v Managed /f > /dev/null 2>&1 || true
  "$root/scripts/wine-run" "$state/qlookup.exe"
else
  # A Wine desktop window gives the window its frame in the picture.
  desktop="explorer /desktop=qlookup,1024x760"
  rm -f "$state/screenshot.bmp"
  "$root/scripts/wine-run" $desktop "$state/qlookup.exe" &
  desktop_pid=$!
  "$root/scripts/wine-run" $desktop "$build/bin/screenshot.exe" --wait-for qlookupMainWindow --delay 3000 --close \
    "$state/screenshot.bmp" &
  for _ in $(seq 300); do [ -f "$state/screenshot.bmp" ] && break; sleep 0.1; done
  # The desktop stays open after the program has closed; end it.
  sleep 1
  pkill -f "explorer.exe /desktop=qlookup" 2>/dev/null || true
  wait "$desktop_pid" 2>/dev/null || true
  if [ -f "$state/screenshot.bmp" ]; then
    python3 "$root/scripts/bmp2png.py" "$state/screenshot.bmp" "$state/screenshot.png"
    echo "No display: ran under Xvfb; screenshot saved to $state/screenshot.png"
  else
    echo "No display: ran under Xvfb, but no screenshot could be taken" >&2
    exit 1
  fi
fi
