#!/usr/bin/env bash
# Pictures of a page, from the stand-in engine and, beside it, from a real
# browser (Debian's chromium, headless), for comparing the two by eye.
#
#   scripts/render.sh [--full] [--width W] PAGE OUT-PREFIX
#
# PAGE is a local HTML file or an http(s) URL. Writes OUT-PREFIX.standin.png
# and, when chromium is installed, OUT-PREFIX.chromium.png (W x 600 each, or
# the page's whole height with --full for the stand-in's picture).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${BUILD:-$root/build}"
width=880
height=600
while [ $# -gt 2 ]; do
  case "$1" in
    --full) height=0; shift ;;
    --width) width="$2"; shift 2 ;;
    *) break ;;
  esac
done
page="$1"
out="$2"
mkdir -p "$(dirname "$out")"
case "$page" in
  *://*) url="$page" ;;
  *) page=$(realpath "$page"); url="file://$page" ;;
esac

"$root/scripts/wine-run" "$build/bin/render_page.exe" "$page" "$out.standin.bmp" "$width" "$height" </dev/null
python3 "$root/scripts/bmp2png.py" "$out.standin.bmp" "$out.standin.png"
rm -f "$out.standin.bmp"

if command -v chromium > /dev/null; then
  size="$width,${height/#0/2000}"
  chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --screenshot="$out.chromium.png" \
    --window-size="$size" "$url" > /dev/null 2>&1 || echo "chromium could not take its picture" >&2
fi
