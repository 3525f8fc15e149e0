#!/usr/bin/env python3
"""The demo question-lookup site, served on loopback with the standard library.

  python3 demo/server.py [--port 8917]        serve in the foreground
  python3 demo/server.py --port 8917 --daemon --pidfile F   detach, write F

Pages: / (home with a search box), /search?q=... (matching questions),
/question/<id> (one question with its answer), /about.
"""
import argparse
import html
import json
import os
import signal
import socket
import sys
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

HERE = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(HERE, "questions.json"), encoding="utf-8") as f:
    QUESTIONS = json.load(f)

STYLE = """
body { font-size: 16px; color: #222222; background-color: #f4f6fa; margin: 0; }
.bar { background-color: #2d5fa8; color: #ffffff; padding: 10px 16px; }
.bar a { color: #ffffff; }
.main { padding: 12px 16px; }
.card { background-color: #ffffff; padding: 10px 14px; margin: 10px 0; }
.subject { color: #6a7a90; font-size: 13px; }
.answer { color: #1d6b35; font-weight: bold; }
.hint { color: #6a7a90; font-size: 13px; }
"""


def page(title, body):
    return f"""<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>{html.escape(title)}</title>
<style>{STYLE}</style></head>
<body><div class="bar"><b>问答库查题</b> · <a href="/">首页</a> · <a href="/about">关于</a></div>
<div class="main">{body}</div></body></html>"""


def search_form(query=""):
    return f"""<form action="/search" method="get">
<input type="text" name="q" value="{html.escape(query, quote=True)}" size="40">
<input type="submit" value="查题"></form>"""


def matches(query):
    words = [w for w in query.lower().split() if w]
    for q in QUESTIONS:
        text = (q["question"] + " " + q["subject"]).lower()
        if all(w in text for w in words):
            yield q


def card(q):
    return (f'<div class="card"><span class="subject">{html.escape(q["subject"])}</span><br>'
            f'<a href="/question/{q["id"]}">{html.escape(q["question"])}</a></div>')


class Handler(BaseHTTPRequestHandler):
    server_version = "qlookup-demo/1"

    def log_message(self, fmt, *args):  # quiet
        pass

    def send_page(self, status, title, body):
        data = page(title, body).encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        params = urllib.parse.parse_qs(url.query)
        if url.path == "/":
            body = ("<h1>问答库查题</h1><p>输入题目中的关键词，查找答案。</p>" + search_form() +
                    '<p class="hint">试试：光、李白、planet</p><h2>最新题目</h2>' +
                    "".join(card(q) for q in QUESTIONS[:5]))
            self.send_page(200, "问答库查题", body)
        elif url.path == "/search":
            query = params.get("q", [""])[0]
            found = list(matches(query))
            body = search_form(query) + f"<p>找到 {len(found)} 道题。</p>" + "".join(card(q) for q in found)
            self.send_page(200, f"搜索：{query}", body)
        elif url.path.startswith("/question/"):
            try:
                q = next(q for q in QUESTIONS if str(q["id"]) == url.path.rsplit("/", 1)[1])
            except StopIteration:
                self.send_page(404, "没有这道题", "<p>没有这道题。</p>")
                return
            body = (f'<div class="card"><span class="subject">{html.escape(q["subject"])}</span>'
                    f'<h2>{html.escape(q["question"])}</h2><p class="answer">{html.escape(q["answer"])}</p></div>'
                    '<p><a href="/">返回首页</a></p>')
            self.send_page(200, q["question"], body)
        elif url.path == "/about":
            self.send_page(200, "关于", "<p>一个小小的问答库，供 qlookup 演示使用。</p>")
        else:
            self.send_page(404, "找不到页面", "<p>找不到页面。</p>")


def wait_for_port(port, seconds=10):
    deadline = time.time() + seconds
    while time.time() < deadline:
        with socket.socket() as s:
            if s.connect_ex(("127.0.0.1", port)) == 0:
                return True
        time.sleep(0.05)
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=8917)
    parser.add_argument("--daemon", action="store_true")
    parser.add_argument("--pidfile")
    args = parser.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    if args.daemon:
        if os.fork() > 0:
            sys.exit(0 if wait_for_port(args.port) else 1)
        os.setsid()
        devnull = os.open(os.devnull, os.O_RDWR)
        for fd in (0, 1, 2):
            os.dup2(devnull, fd)
    if args.pidfile:
        with open(args.pidfile, "w") as f:
            f.write(str(os.getpid()))
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    server.serve_forever()


if __name__ == "__main__":
    main()
