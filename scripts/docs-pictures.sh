#!/usr/bin/env bash
# The pictures of the stand-in engine's rendering that the README shows,
# taken with scripts/render.sh: the demo site's search page (the demo server
# started on a port of its own for it) and a documentation page
# (docs/pages/guide.html). Writes docs/demo-site.png and docs/document-page.png.
#
#   scripts/docs-pictures.sh [PORT]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
port="${1:-8927}"
state=$(mktemp -d)
trap '[ -f "$state/demo.pid" ] && kill "$(cat "$state/demo.pid")" 2>/dev/null; rm -rf "$state"' EXIT
python3 "$root/demo/server.py" --port "$port" --daemon --pidfile "$state/demo.pid"
for _ in $(seq 50); do python3 -c 'import socket,sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 1)' "$port" 2>/dev/null && break; sleep 0.1; done

"$root/scripts/render.sh" "http://127.0.0.1:$port/search?q=%E7%89%A9%E7%90%86" "$state/demo"
"$root/scripts/render.sh" "$root/docs/pages/guide.html" "$state/guide"
mv "$state/demo.standin.png" "$root/docs/demo-site.png"
mv "$state/guide.standin.png" "$root/docs/document-page.png"
echo "docs/demo-site.png docs/document-page.png"
