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
  "$root/scripts/wine-run" "$state/qlookup.exe"
else
  "$root/scripts/wine-run" "$state/qlookup.exe" &
  program=$!
  "$root/scripts/wine-run" "$build/bin/screenshot.exe" --wait-for qlookupMainWindow --delay 3000 --close \
    "$state/screenshot.bmp"
  wait "$program" || true
  python3 "$root/scripts/bmp2png.py" "$state/screenshot.bmp" "$state/screenshot.png"
  echo "No display: ran under Xvfb; screenshot saved to $state/screenshot.png"
fi
