#!/usr/bin/env python3
"""The demo question-lookup site, served on loopback with the standard library.

  python3 demo/server.py [--port 8917] [--log FILE]
      serves in the foreground until SIGTERM or Ctrl+C; --port 0 picks a free
      port. The first line written is "serving http://127.0.0.1:PORT/".
  python3 demo/server.py --daemon --pidfile FILE [--port N] [--log FILE]
      the same in the background: returns once the port is open, the
      server's process id in FILE.
  python3 demo/server.py --stop --pidfile FILE
      ends the server named in FILE (none running is fine).

Each request is logged as one line (to --log, or standard error).

Pages: / (latest questions, subjects), /search?q=...&page=N, /question/<id>,
/subject/<slug>, /subjects, /about, /feedback (GET: the form; POST: thanks),
/notice (served in GBK), /features (the program's native features).
"""
import argparse
import json
import os
import re
import signal
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import images  # noqa: E402
import pages  # noqa: E402
from search import Index  # noqa: E402

MAX_URL = 2048             # longer request targets get 414
MAX_LOGGED_REQUEST = 300   # request lines are cut to this length in the log
MAX_FORM_BYTES = 16 << 10  # longer feedback bodies get 413
MAX_NAME, MAX_MESSAGE = 40, 1000
RECENT_COOKIE, RECENT_COUNT, MAX_RECENT_QUERY = "recent", 5, 64
PARTIAL_COUNT = 3
POPULAR = ["李白", "光速", "勾股定理", "光合作用", "太阳系", "二进制"]
CHARSETS = {"utf-8", "gbk"}
# What the server's own refusals say (see Handler.send_error).
REFUSALS = {
    400: ("请求有误", "服务器看不懂这个请求。"),
    408: ("请求超时", "请求没有及时发完。"),
    414: ("网址太长", "网址太长了；搜索时请只输入关键的字词。"),
    431: ("请求头太大", "请求头太大了。"),
    501: ("不支持这种请求", "本站只接受 GET、HEAD 和 POST 请求。"),
}


class Refusal(Exception):
    """The request cannot be answered as asked: status, title and message."""


class Site:
    """Everything the pages are made from, loaded once."""

    def __init__(self, bank_path):
        with open(bank_path, encoding="utf-8") as f:
            bank = json.load(f)
        self.subjects = {s["slug"]: s for s in bank["subjects"]}
        self.questions = sorted(bank["questions"], key=lambda q: (q["date"], q["id"]), reverse=True)
        self.by_id = {q["id"]: q for q in self.questions}
        self.counts = {slug: sum(q["subject"] == slug for q in self.questions) for slug in self.subjects}
        self.index = Index(self.questions, {slug: s["name"] for slug, s in self.subjects.items()})
        terms = [s["name"] for s in self.subjects.values()] + sorted({t for q in self.questions for t in q["tags"]})
        static = os.path.join(HERE, "static")
        self.files = {
            "/static/site.css": ("text/css; charset=utf-8", read_bytes(os.path.join(static, "site.css"))),
            "/static/site.js": ("text/javascript; charset=utf-8", read_bytes(os.path.join(static, "site.js"))),
            "/suggest.js": ("text/javascript; charset=utf-8",
                            f"var QLOOKUP_TERMS = {json.dumps(list(dict.fromkeys(terms)), ensure_ascii=False)};\n"
                            .encode("utf-8")),
            "/static/logo.png": ("image/png", images.logo()),
        }
        self.files["/favicon.ico"] = self.files["/static/logo.png"]
        for slug, s in self.subjects.items():
            self.files[f"/static/icons/{slug}.png"] = ("image/png", images.subject_icon(slug, s["colour"]))
        self.feedback_lock = threading.Lock()
        self.feedback = []


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def page_number(params):
    text = params.get("page", ["1"])[0]
    if not re.fullmatch(r"[1-9][0-9]{0,3}", text):
        raise Refusal(400, "请求有误", "页码应当是一个正整数。")
    return int(text)


def recent_searches(cookie_header):
    """The visitor's last searches from the cookie; anything malformed is dropped."""
    for part in (cookie_header or "").split(";"):
        name, _, value = part.strip().partition("=")
        if name == RECENT_COOKIE:
            try:
                queries = urllib.parse.unquote(value, errors="strict").split("\n")
            except UnicodeDecodeError:
                return []
            return [q for q in queries if q.strip() and len(q) <= MAX_RECENT_QUERY][:RECENT_COUNT]
    return []


def remember(recent, query):
    query = " ".join(query.split())
    if not query or len(query) > MAX_RECENT_QUERY:
        return recent
    return ([query] + [q for q in recent if q != query])[:RECENT_COUNT]


class Handler(BaseHTTPRequestHandler):
    server_version = "qlookup-demo/2"
    protocol_version = "HTTP/1.1"
    timeout = 30  # an idle kept-alive connection is closed after this many seconds

    # ---- Answers --------------------------------------------------------

    def respond(self, status, body, content_type="text/html; charset=utf-8", headers=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)
        self.log_line(status, len(body))

    def respond_page(self, status, text, headers=(), charset="utf-8"):
        self.respond(status, text.encode(charset), f"text/html; charset={charset}", headers)

    def send_error(self, code, message=None, explain=None):
        """The server's own refusals (a malformed request line, a header too
        long, an unknown method) as a page of the site."""
        self.close_connection = True
        if not getattr(self, "command", None):
            self.command = "GET"
        title, text = REFUSALS.get(code, REFUSALS[400])
        self.respond_page(code, pages.error(title, text), [("Connection", "close")])

    def log_request(self, code="-", size="-"):
        pass  # respond() writes the one line for the request

    def log_message(self, format, *args):
        pass  # timeouts and dropped connections are not requests

    def log_line(self, status, size):
        request = re.sub(r"[\x00-\x1f\x7f]", "?", self.requestline)  # no control characters in the log
        if len(request) > MAX_LOGGED_REQUEST:
            request = request[:MAX_LOGGED_REQUEST] + "..."
        self.server.log(f'{self.client_address[0]} [{time.strftime("%Y-%m-%d %H:%M:%S")}] "{request}" {status} {size}')

    # ---- Requests -------------------------------------------------------

    def do_GET(self):
        self.handle_request(self.route_get)

    def do_HEAD(self):
        self.handle_request(self.route_get)

    def do_POST(self):
        self.handle_request(self.route_post)

    def handle_request(self, route):
        try:
            if len(self.path) > MAX_URL:
                raise Refusal(414, "网址太长", f"网址最长 {MAX_URL} 个字符；搜索时请只输入关键的字词。")
            url = urllib.parse.urlsplit(self.path)
            route(url)
        except Refusal as refusal:
            status, title, message = refusal.args
            self.respond_page(status, pages.error(title, message))

    def params(self, query, charset="utf-8"):
        try:
            return urllib.parse.parse_qs(query, encoding=charset, errors="strict")
        except (UnicodeDecodeError, ValueError):
            raise Refusal(400, "请求有误", "网址里的参数不是有效的编码。")

    def route_get(self, url):
        site = self.server.site
        path = url.path
        if path in site.files:
            content_type, data = site.files[path]
            return self.respond(200, data, content_type, [("Cache-Control", "max-age=300")])
        if path == "/":
            return self.respond_page(200, pages.home(site.questions[:8], site.subjects, site.counts,
                                                     len(site.questions), self.recent()))
        if path == "/search":
            return self.search(url.query)
        match = re.fullmatch(r"/question/([0-9]{1,6})", path)
        if match:
            q = site.by_id.get(int(match.group(1)))
            if not q:
                raise Refusal(404, "没有这道题", "题库里没有这道题，它可能已被删除。可以在上面的搜索框里查找。")
            return self.respond_page(200, pages.question(q, site.subjects[q["subject"]], site.index.related(q, 5),
                                                         site.subjects))
        match = re.fullmatch(r"/subject/([a-z]+)", path)
        if match:
            subject = site.subjects.get(match.group(1))
            if not subject:
                raise Refusal(404, "没有这个学科", "本站没有这个学科。")
            questions = [q for q in site.questions if q["subject"] == subject["slug"]]
            page = min(page_number(self.params(url.query)), max(1, -(-len(questions) // pages.PAGE_SIZE)))
            return self.respond_page(200, pages.subject_page(subject, questions, page, site.subjects))
        simple = {
            "/subjects": lambda: pages.all_subjects(site.subjects, site.counts),
            "/about": lambda: pages.about(len(site.questions), len(site.subjects)),
            "/feedback": pages.feedback_form,
            "/features": pages.features,
        }
        if path in simple:
            return self.respond_page(200, simple[path]())
        if path == "/notice":
            return self.respond_page(200, pages.notice(), charset="gbk")
        raise Refusal(404, "找不到页面", "这个网址没有对应的页面。")

    def recent(self):
        return recent_searches(self.headers.get("Cookie"))

    def search(self, query_string):
        site = self.server.site
        # A form on a page in another charset says which one in its "ie" field.
        charset = self.params(query_string, "latin-1").get("ie", ["utf-8"])[0].lower()
        if charset not in CHARSETS:
            raise Refusal(400, "请求有误", "不认识的字符集。")
        params = self.params(query_string, charset)
        query = params.get("q", [""])[0].strip()
        page = page_number(params)
        recent = self.recent()
        found = site.index.search(query)
        if not found:
            # Questions that match some of the words, when none matches them all.
            partial = site.index.search(query, every_word=False)[:PARTIAL_COUNT]
            text = pages.no_results(query, partial, site.index.similar_tags(query, 5), POPULAR, site.subjects,
                                    site.counts, recent)
        else:
            page = min(page, -(-len(found) // pages.PAGE_SIZE))
            text = pages.results(query, found, page, site.subjects)
        headers = []
        remembered = remember(recent, query)
        if remembered != recent:
            value = urllib.parse.quote("\n".join(remembered), safe="")
            headers.append(("Set-Cookie", f"{RECENT_COOKIE}={value}; Path=/; Max-Age=2592000; HttpOnly; SameSite=Lax"))
        self.respond_page(200, text, headers)

    def route_post(self, url):
        if url.path != "/feedback":
            raise Refusal(404, "找不到页面", "这个网址不接受提交。")
        fields = self.form_fields()
        name = fields.get("name", [""])[0].strip()
        message = fields.get("message", [""])[0].strip()
        problem = ("请写下你想说的话。" if not message else
                   f"称呼最多 {MAX_NAME} 个字。" if len(name) > MAX_NAME else
                   f"反馈最多 {MAX_MESSAGE} 个字。" if len(message) > MAX_MESSAGE else "")
        if problem:
            return self.respond_page(400, pages.feedback_form(name[:MAX_NAME], message[:MAX_MESSAGE], problem))
        site = self.server.site
        with site.feedback_lock:
            site.feedback.append((name, message))
            number = len(site.feedback)
        self.respond_page(200, pages.thanks(name, number))

    def form_fields(self):
        """The fields of a URL-encoded form body; Refusal for anything else."""
        content_type = self.headers.get("Content-Type", "").split(";")[0].strip().lower()
        length = self.headers.get("Content-Length", "")
        if not re.fullmatch(r"[0-9]{1,9}", length):
            self.close_connection = True  # the body cannot be told from the next request
            raise Refusal(400, "表单有误", "提交的表单没有写明长度。")
        if int(length) > MAX_FORM_BYTES:
            self.close_connection = True  # left unread
            raise Refusal(413, "内容太长", f"反馈最多 {MAX_MESSAGE} 个字。")
        body = self.rfile.read(int(length))
        if content_type != "application/x-www-form-urlencoded":
            raise Refusal(400, "表单有误", "表单应当以 application/x-www-form-urlencoded 提交。")
        try:
            return urllib.parse.parse_qs(body.decode("ascii"), strict_parsing=bool(body), errors="strict",
                                         max_num_fields=10)
        except (UnicodeDecodeError, ValueError):
            raise Refusal(400, "表单有误", "提交的表单无法解读。")


class Server(ThreadingHTTPServer):
    daemon_threads = True  # a kept-alive connection does not hold up the end

    def __init__(self, port, site, log_file):
        super().__init__(("127.0.0.1", port), Handler)
        self.site = site
        self.log_file = log_file
        self.log_lock = threading.Lock()

    def log(self, line):
        with self.log_lock:
            self.log_file.write(line + "\n")
            self.log_file.flush()


def alive(pid):
    """True while pid runs as a demo server (a zombie nobody reaps counts as ended)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            if f.read().rsplit(")", 1)[1].split()[0] == "Z":
                return False
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return b"server.py" in f.read()
    except (OSError, IndexError):
        return False


def stop(pidfile, wait_seconds=5):
    """Ends the server named in pidfile by its process id, with a bounded wait."""
    try:
        with open(pidfile) as f:
            pid = int(f.read().strip())
    except (OSError, ValueError):
        return 0
    if alive(pid):
        os.kill(pid, signal.SIGTERM)
        deadline = time.monotonic() + wait_seconds
        while alive(pid) and time.monotonic() < deadline:
            time.sleep(0.05)
        if alive(pid):
            os.kill(pid, signal.SIGKILL)
    try:
        os.remove(pidfile)
    except OSError:
        pass
    return 0


def serve(server, pidfile):
    """Serves until SIGTERM or SIGINT, then closes the socket and the pid file."""
    def end(*_):
        threading.Thread(target=server.shutdown).start()  # shutdown() waits for serve_forever to return
    signal.signal(signal.SIGTERM, end)
    signal.signal(signal.SIGINT, end)
    try:
        server.serve_forever()
    finally:
        server.server_close()
        server.log("stopped")
        if pidfile:
            try:
                os.remove(pidfile)
            except OSError:
                pass


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--port", type=int, default=8917)
    parser.add_argument("--log", help="append the request log to this file instead of standard error")
    parser.add_argument("--daemon", action="store_true", help="serve in the background (needs --pidfile)")
    parser.add_argument("--pidfile", help="write the server's process id here")
    parser.add_argument("--stop", action="store_true", help="end the server named in --pidfile")
    args = parser.parse_args()
    if (args.daemon or args.stop) and not args.pidfile:
        parser.error("--daemon and --stop need --pidfile")
    if args.stop:
        return stop(args.pidfile)

    if args.daemon:
        stop(args.pidfile)  # one left behind by an earlier run that was cut short
    log_file = open(args.log, "a", encoding="utf-8") if args.log else sys.stderr
    try:
        server = Server(args.port, Site(os.path.join(HERE, "questions.json")), log_file)
    except OSError as error:
        print(f"the demo site cannot listen on 127.0.0.1:{args.port}: {error.strerror}", file=sys.stderr)
        return 1
    address = f"http://127.0.0.1:{server.server_address[1]}/"
    if args.daemon:
        child = os.fork()
        if child > 0:
            # The port is open already: the child serves what queues on it.
            with open(args.pidfile, "w") as f:
                f.write(str(child))
            print(f"serving {address}")
            return 0
        # The server in a session of its own, holding none of the caller's
        # terminal or pipes (a test runner waits for those to close).
        os.setsid()
        devnull = os.open(os.devnull, os.O_RDWR)
        for fd in (0, 1, 2):
            os.dup2(devnull, fd)
    else:
        print(f"serving {address}", flush=True)
        if args.pidfile:
            with open(args.pidfile, "w") as f:
                f.write(str(os.getpid()))
    server.log(f"serving {address}")
    serve(server, args.pidfile)
    return 0


if __name__ == "__main__":
    sys.exit(main())
