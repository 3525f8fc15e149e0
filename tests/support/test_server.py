#!/usr/bin/env python3
"""Loopback HTTP server and forward proxy for the tests (standard library only).

Commands:
  start  runs both in the background (detached, pid file in --state-dir) and
         returns once both ports accept connections
  stop   ends the background server named by the pid file (none is fine)
  serve  runs both in the foreground, for debugging

Server endpoints (127.0.0.1:--port):
  /page/<name>        tests/support/pages/<name>.html
  /echo               an HTML page showing what arrived: method, path, query,
                      Cookie, User-Agent, Referer, Content-Type and the body
  /redirect?to=URL    302 to URL (code=301|302|303|307|308 picks another,
                      cookie=NAME=VALUE adds a Set-Cookie to the redirect)
  /set-cookie?a=1&b=2 one Set-Cookie header per pair (Path=/; httponly=NAME
                      makes that one HttpOnly)
  /json-echo          what arrived as JSON: method, path, query, body and
                      every request header by its lower-case name
  /respond?status=N&reason=R&type=T&header=Name:Value&body=B
                      an answer made to order (header may repeat)
  /cors?allow=ORIGIN&credentials=true&methods=M&headers=H
                      the JSON of /json-echo, with Access-Control-Allow-*
                      headers only for what is given; answers a preflight
                      (OPTIONS) the same way, with an empty body
  /slow?ms=N          answers after N ms (at most 10 s)
  /broken             promises a long body, sends a little and closes
                      (?at=head: closes before any response)
  /status/<code>      answers with that status (200..599)
  /big?bytes=N        N bytes of 'x' (at most 256 MiB; nolength=1 leaves out
                      Content-Length, so the body ends with the connection)
  /css/<name>         tests/support/pages/<name>.css as text/css
  /image/WxH-RRGGBB.png  a PNG of one colour, W x H (at most 512 x 512)
  /cookie-css?name=N  a style sheet giving #cookie the background colour #V,
                      V the value of the request's cookie N
  /soak-titles        a page whose script changes its title many times, then
                      calls window.open many times (1,000 and 100; 10,000
                      and 1,000 when the server runs with QLOOKUP_SOAK=full)

Proxy (127.0.0.1:--proxy-port): forwards absolute-URI requests for
http://127.0.0.1 targets and refuses every other target with 403. Every
proxied URL is appended to <state-dir>/proxy.log; GET /proxy-log on the proxy
port answers that log as text, one URL a line.
"""

import argparse
import html
import http.client
import json
import os
import re
import signal
import socket
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages")
# Pages whose charset comes from the Content-Type header; the others are
# served as UTF-8, except those that name their charset in a meta element.
HEADER_TYPES = {"gbk-header": "text/html; charset=GBK", "gbk-meta": "text/html"}
MAX_SLOW_MS = 10_000
MAX_BIG_BYTES = 256 << 20
MAX_REQUEST_BODY = 8 << 20
REDIRECT_CODES = {301, 302, 303, 307, 308}


class Handler(BaseHTTPRequestHandler):
    server_version = "qlookup-test/1"

    def log_message(self, format, *args):
        pass

    def do_GET(self):
        self.route(b"")

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length < 0 or length > MAX_REQUEST_BODY:
            return self.reply(413, "text/plain", b"request body too large")
        self.route(self.rfile.read(length))

    do_PUT = do_POST
    do_DELETE = do_POST
    do_OPTIONS = do_POST

    def route(self, body):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        path = url.path
        if path.startswith("/page/"):
            return self.page(path[len("/page/"):])
        if path == "/echo":
            return self.echo(url, body)
        if path == "/redirect":
            return self.redirect(query)
        if path == "/set-cookie":
            return self.set_cookie(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
        if path == "/json-echo":
            return self.reply(200, "application/json", self.json_echo(url, body))
        if path == "/respond":
            return self.respond(query)
        if path == "/cors":
            return self.cors(url, query, body)
        if path == "/slow":
            ms = min(max(int_param(query, "ms", 0), 0), MAX_SLOW_MS)
            time.sleep(ms / 1000)
            return self.reply(200, "text/html", b"<title>slow</title><p>%d ms</p>" % ms)
        if path == "/broken":
            return self.broken(query)
        if path.startswith("/status/"):
            code = int_or(path[len("/status/"):], 0)
            if not 200 <= code <= 599:
                return self.reply(400, "text/plain", b"status must be 200..599")
            return self.reply(code, "text/html", b"<title>status %d</title>" % code)
        if path == "/big":
            return self.big(query)
        if path.startswith("/css/"):
            return self.css(path[len("/css/"):])
        if path.startswith("/image/"):
            return self.image(path[len("/image/"):])
        if path == "/cookie-css":
            return self.cookie_css(query)
        if path == "/soak-titles":
            return self.soak_titles()
        self.reply(404, "text/html", b"<title>not found</title>")

    def reply(self, code, content_type, body, headers=()):
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def page(self, name):
        if not re.fullmatch(r"[A-Za-z0-9_-]+", name):
            return self.reply(404, "text/html", b"<title>not found</title>")
        try:
            with open(os.path.join(PAGES, name + ".html"), "rb") as f:
                data = f.read()
        except OSError:
            return self.reply(404, "text/html", b"<title>not found</title>")
        self.reply(200, HEADER_TYPES.get(name, "text/html; charset=utf-8"), data)

    def css(self, name):
        if not re.fullmatch(r"[A-Za-z0-9_-]+", name):
            return self.reply(404, "text/plain", b"not found")
        try:
            with open(os.path.join(PAGES, name + ".css"), "rb") as f:
                data = f.read()
        except OSError:
            return self.reply(404, "text/plain", b"not found")
        self.reply(200, "text/css; charset=utf-8", data)

    def image(self, name):
        match = re.fullmatch(r"(\d+)x(\d+)-([0-9a-fA-F]{6})\.png", name)
        if not match or not (0 < int(match.group(1)) <= 512 and 0 < int(match.group(2)) <= 512):
            return self.reply(404, "text/plain", b"not found")
        width, height = int(match.group(1)), int(match.group(2))
        self.reply(200, "image/png", solid_png(width, height, bytes.fromhex(match.group(3))))

    def cookie_css(self, query):
        wanted = query.get("name", [""])[0]
        value = ""
        for part in self.headers.get("Cookie", "").split(";"):
            name, _, rest = part.strip().partition("=")
            if name == wanted:
                value = rest
        if not re.fullmatch(r"[0-9a-fA-F]{6}", value):
            value = "000000"
        self.reply(200, "text/css", b"#cookie { background-color: #%s }" % value.encode())

    def echo(self, url, body):
        fields = [
            ("method", self.command),
            ("path", url.path),
            ("query", url.query),
            ("cookie", self.headers.get("Cookie", "")),
            ("user-agent", self.headers.get("User-Agent", "")),
            ("referer", self.headers.get("Referer", "")),
            ("content-type", self.headers.get("Content-Type", "")),
            ("body", body.decode("utf-8", "replace")),
        ]
        title = " | ".join("%s=%s" % (name, value) for name, value in fields)
        rows = "".join('<p id="%s">%s</p>\n' % (name, html.escape(value)) for name, value in fields)
        page = "<!doctype html>\n<title>%s</title>\n%s" % (html.escape(title), rows)
        self.reply(200, "text/html; charset=utf-8", page.encode("utf-8"))

    def redirect(self, query):
        target = query.get("to", [""])[0]
        code = int_param(query, "code", 302)
        if not target or code not in REDIRECT_CODES:
            return self.reply(400, "text/plain", b"need to=URL and a redirect code")
        headers = [("Location", target)]
        for cookie in query.get("cookie", []):
            headers.append(("Set-Cookie", cookie + "; Path=/"))
        self.reply(code, "text/html", b"<title>moved</title>", headers)

    def set_cookie(self, pairs):
        http_only = {value for name, value in pairs if name == "httponly"}
        headers = [("Set-Cookie", "%s=%s; Path=/%s" % (name, value, "; HttpOnly" if name in http_only else ""))
                   for name, value in pairs if name != "httponly"]
        self.reply(200, "text/html", b"<title>cookies set</title>", headers)

    def json_echo(self, url, body):
        fields = {"method": self.command, "path": url.path, "query": url.query,
                  "body": body.decode("utf-8", "replace"),
                  "headers": {name.lower(): value for name, value in self.headers.items()}}
        return json.dumps(fields).encode("utf-8")

    def respond(self, query):
        code = int_param(query, "status", 200)
        if not 200 <= code <= 599:
            return self.reply(400, "text/plain", b"status must be 200..599")
        self.send_response(code, query.get("reason", [None])[0])
        self.send_header("Content-Type", query.get("type", ["text/plain"])[0])
        for header in query.get("header", []):
            name, _, value = header.partition(":")
            self.send_header(name, value)
        data = query.get("body", [""])[0].encode("utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def cors(self, url, query, body):
        headers = []
        if "allow" in query:
            headers.append(("Access-Control-Allow-Origin", query["allow"][0]))
        if query.get("credentials", [""])[0] == "true":
            headers.append(("Access-Control-Allow-Credentials", "true"))
        if "methods" in query:
            headers.append(("Access-Control-Allow-Methods", query["methods"][0]))
        if "headers" in query:
            headers.append(("Access-Control-Allow-Headers", query["headers"][0]))
        data = b"" if self.command == "OPTIONS" else self.json_echo(url, body)
        self.reply(200, "application/json", data, headers)

    def broken(self, query):
        if query.get("at", [""])[0] == "head":
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", "100000")
        self.end_headers()
        self.wfile.write(b"<title>broken</title>" + b"x" * 100)
        self.wfile.flush()
        self.close_connection = True
        self.connection.shutdown(socket.SHUT_RDWR)

    def soak_titles(self):
        titles, opens = (10000, 1000) if os.environ.get("QLOOKUP_SOAK") == "full" else (1000, 100)
        page = ("<!doctype html>\n<title>soak</title>\n<script>\n"
                "for (var i = 1; i <= %d; i++) document.title = 'title ' + i;\n"
                "for (var j = 1; j <= %d; j++) window.open('/page/soak-opened#' + j);\n"
                "</script>\n" % (titles, opens))
        self.reply(200, "text/html; charset=utf-8", page.encode())

    def big(self, query):
        size = min(max(int_param(query, "bytes", 0), 0), MAX_BIG_BYTES)
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if query.get("nolength", [""])[0] != "1":
            self.send_header("Content-Length", str(size))
        self.end_headers()
        chunk = b"x" * 65536
        try:
            while size > 0:
                self.wfile.write(chunk[:size])
                size -= min(size, len(chunk))
        except OSError:
            pass  # the client gave up, as a capped client does
        self.close_connection = True


def solid_png(width, height, rgb):
    """A PNG of one colour, with the standard library's zlib."""
    import struct
    import zlib

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    rows = b"".join(b"\0" + rgb * width for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


HOP_HEADERS = {"connection", "proxy-connection", "keep-alive", "proxy-authorization", "te", "trailer",
               "transfer-encoding", "upgrade"}


class ProxyHandler(BaseHTTPRequestHandler):
    server_version = "qlookup-test-proxy/1"

    def log_message(self, format, *args):
        pass

    def do_GET(self):
        if self.path == "/proxy-log":
            with self.server.log_lock:
                try:
                    with open(self.server.log_path, "rb") as f:
                        data = f.read()
                except OSError:
                    data = b""
            return self.reply(200, data)
        self.forward()

    def do_POST(self):
        self.forward()

    def do_CONNECT(self):
        self.reply(403, b"CONNECT is not offered\n")

    def reply(self, code, body):
        self.send_response(code)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def forward(self):
        target = urllib.parse.urlsplit(self.path)
        if target.scheme != "http" or target.hostname != "127.0.0.1":
            return self.reply(403, ("only http://127.0.0.1 targets are forwarded, not %s\n" % self.path).encode())
        with self.server.log_lock:
            with open(self.server.log_path, "a", encoding="utf-8") as f:
                f.write(self.path + "\n")
        length = int(self.headers.get("Content-Length") or 0)
        if length < 0 or length > MAX_REQUEST_BODY:
            return self.reply(413, b"request body too large\n")
        body = self.rfile.read(length) if length else None
        headers = {name: value for name, value in self.headers.items() if name.lower() not in HOP_HEADERS}
        path = target.path or "/"
        if target.query:
            path += "?" + target.query
        try:
            upstream = http.client.HTTPConnection("127.0.0.1", target.port or 80, timeout=15)
            upstream.request(self.command, path, body=body, headers=headers)
            response = upstream.getresponse()
        except OSError as error:
            return self.reply(502, ("upstream failed: %s\n" % error).encode())
        self.send_response(response.status, response.reason)
        for name, value in response.getheaders():
            if name.lower() not in HOP_HEADERS:
                self.send_header(name, value)
        self.end_headers()
        try:
            while True:
                data = response.read(65536)
                if not data:
                    break
                self.wfile.write(data)
        except OSError:
            pass
        upstream.close()
        self.close_connection = True


def int_or(text, default):
    try:
        return int(text)
    except ValueError:
        return default


def int_param(query, name, default):
    return int_or(query.get(name, [str(default)])[0], default)


def make_servers(args):
    os.makedirs(args.state_dir, exist_ok=True)
    ThreadingHTTPServer.daemon_threads = True
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    proxy = ThreadingHTTPServer(("127.0.0.1", args.proxy_port), ProxyHandler)
    proxy.log_path = os.path.join(args.state_dir, "proxy.log")
    proxy.log_lock = threading.Lock()
    open(proxy.log_path, "w").close()
    return server, proxy


def serve(args):
    server, proxy = make_servers(args)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    threading.Thread(target=proxy.serve_forever, daemon=True).start()
    try:
        server.serve_forever()
    finally:
        proxy.server_close()
        server.server_close()


def pid_path(args):
    return os.path.join(args.state_dir, "server.pid")


def accepts(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=0.5):
            return True
    except OSError:
        return False


def start(args):
    stop(args)
    os.makedirs(args.state_dir, exist_ok=True)
    log_path = os.path.join(args.state_dir, "server.log")
    if os.fork() == 0:
        # Detached child: a session of its own, no handle on the caller's
        # terminal or pipes (ctest waits for those to close).
        os.setsid()
        if os.fork() != 0:
            os._exit(0)
        devnull = os.open(os.devnull, os.O_RDWR)
        log = os.open(log_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        os.dup2(devnull, 0)
        os.dup2(log, 1)
        os.dup2(log, 2)
        try:
            with open(pid_path(args), "w") as f:
                f.write(str(os.getpid()))
            serve(args)
        finally:
            os._exit(1)
    os.wait()
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        if accepts(args.port) and accepts(args.proxy_port):
            return 0
        time.sleep(0.05)
    print("test server did not start; see %s" % log_path, file=sys.stderr)
    return 1


def alive(pid):
    """True while pid runs (a zombie nobody reaps counts as ended)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (OSError, IndexError):
        return False


def stop(args):
    try:
        with open(pid_path(args)) as f:
            pid = int(f.read().strip())
    except (OSError, ValueError):
        return 0
    try:
        os.kill(pid, signal.SIGTERM)
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline and alive(pid):
            time.sleep(0.05)
        if alive(pid):
            os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    try:
        os.remove(pid_path(args))
    except OSError:
        pass
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command", choices=["start", "stop", "serve"])
    parser.add_argument("--port", type=int, default=8931)
    parser.add_argument("--proxy-port", type=int, default=8932)
    parser.add_argument("--state-dir", default=os.path.join(os.getcwd(), "test-server"))
    args = parser.parse_args()
    return {"start": start, "stop": stop, "serve": lambda a: serve(a) or 0}[args.command](args)


if __name__ == "__main__":
    sys.exit(main())
