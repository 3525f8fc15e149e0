#!/usr/bin/env python3
"""The demo site on its own: its search, its pages, its answers to bad input,
its cookie, its log and its end. A server runs in this process on a free
port; the tests of how it stops start it as its own process."""
import http.client
import io
import json
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEMO = os.path.join(ROOT, "demo")
sys.path.insert(0, DEMO)

import server  # noqa: E402

SITE = server.Site(os.path.join(DEMO, "questions.json"))


class Log(io.StringIO):
    def lines(self):
        return self.getvalue().splitlines()


class Running:
    """The site served from a thread of this process."""

    def __init__(self):
        self.log = Log()
        self.server = server.Server(0, SITE, self.log)
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()
        self.thread.join()

    def request(self, method, path, body=None, headers=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        connection.request(method, path, body=body, headers=headers or {})
        response = connection.getresponse()
        data = response.read()
        connection.close()
        return response, data

    def get(self, path, headers=None):
        response, data = self.request("GET", path, headers=headers)
        charset = re.search(r"charset=([\w-]+)", response.getheader("Content-Type", "")) or None
        return response, data.decode(charset.group(1) if charset else "latin-1")

    def post_form(self, fields, content_type="application/x-www-form-urlencoded"):
        body = urllib.parse.urlencode(fields).encode() if isinstance(fields, dict) else fields
        response, data = self.request("POST", "/feedback", body, {"Content-Type": content_type})
        return response, data.decode("utf-8")


def title_of(page):
    return re.search(r"<title>(.*?)</title>", page).group(1)


def search_path(query, **extra):
    return "/search?" + urllib.parse.urlencode({"q": query, **extra})


def result_ids(page):
    return [int(n) for n in re.findall(r'<p class="title"><a href="/question/(\d+)">', page)]


class SiteTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = Running()

    @classmethod
    def tearDownClass(cls):
        cls.site.close()


class Search(SiteTest):
    def test_queries_find_their_question_first(self):
        cases = [
            ("静夜思的作者", 1),              # a phrase not worded as the question
            ("李白", 1),                     # a name found in the answer and the tags
            ("光在真空中的速度是多少", 21),    # a whole sentence, worded a little differently
            ("勾股定理", 20),
            ("H2O", 31),                     # the question's H₂O folded
            ("planets", 63),                 # a plural
            ("Newton’s second law", 28),     # a curly apostrophe
            ("光合作用 二氧化碳", 39),         # two words, both needed
            ("语文 李白", 1),                 # a subject's name
        ]
        for query, first in cases:
            with self.subTest(query=query):
                found = SITE.index.search(query)
                self.assertTrue(found, "nothing found")
                self.assertEqual(found[0][0]["id"], first)

    def test_a_name_finds_every_question_about_it(self):
        self.assertEqual({q["id"] for q, _ in SITE.index.search("李白")}, {1, 4})

    def test_words_that_do_not_occur_find_nothing(self):
        for query in ["hello world", "静夜诗的作家", "光合作用 二进制", ""]:
            with self.subTest(query=query):
                self.assertEqual(SITE.index.search(query), [])

    def test_results_mark_the_matched_text_and_preview_the_answer(self):
        response, page = self.site.get(search_path("静夜思的作者"))
        self.assertEqual(response.status, 200)
        self.assertEqual(title_of(page), "搜索：静夜思的作者 - 问答库查题")
        self.assertIn("《<mark>静夜思</mark>》<mark>的作者</mark>是谁？", page)
        self.assertIn('<p class="preview">唐代诗人李白。《<mark>静夜思</mark>》', page)
        self.assertIn('value="静夜思的作者"', page)  # the box keeps the query

    def test_text_from_the_query_is_escaped(self):
        _, page = self.site.get(search_path('<b>"x'))
        self.assertNotIn('<b>"x', page)
        self.assertIn("&lt;b&gt;&quot;x", page)

    def test_many_results_come_in_pages(self):
        found = SITE.index.search("什么")
        self.assertGreater(len(found), 2 * server.pages.PAGE_SIZE)
        pages = {}
        for n in (1, 2):
            _, page = self.site.get(search_path("什么", page=n))
            pages[n] = result_ids(page)
            self.assertEqual(len(pages[n]), server.pages.PAGE_SIZE)
        self.assertEqual(pages[1] + pages[2], [q["id"] for q, _ in found[:2 * server.pages.PAGE_SIZE]])
        _, page = self.site.get(search_path("什么"))
        self.assertIn(f'href="{search_path("什么", page=2)}"'.replace("&", "&amp;"), page)
        _, beyond = self.site.get(search_path("什么", page=99))  # the last page instead
        self.assertEqual(result_ids(beyond), [q["id"] for q, _ in found][-len(result_ids(beyond)):])

    def test_a_search_without_results_suggests_what_to_try(self):
        response, page = self.site.get(search_path("李太白"))
        self.assertEqual(response.status, 200)
        self.assertIn("没有找到与“李太白”有关的题", page)
        self.assertIn('你要找的是不是：<a href="/search?q=%E6%9D%8E%E7%99%BD">李白</a>', page)
        for query in server.POPULAR:
            self.assertTrue(SITE.index.search(query), f"the popular search {query} finds nothing")
        self.assertIn('href="/subject/physics"', page)

    def test_a_form_on_a_gbk_page_is_read_as_gbk(self):
        _, page = self.site.get("/search?ie=gbk&q=" + urllib.parse.quote("李白".encode("gbk")))
        self.assertEqual(sorted(result_ids(page)), [1, 4])


class Pages(SiteTest):
    def test_every_page_answers_with_its_title(self):
        cases = [
            ("/", 200, "问答库查题"),
            ("/subjects", 200, "全部学科 - 问答库查题"),
            ("/subject/physics", 200, "物理 - 问答库查题"),
            ("/subject/physics?page=2", 200, "物理 - 问答库查题"),
            ("/question/1", 200, "《静夜思》的作者是谁？ - 问答库查题"),
            ("/about", 200, "关于本站 - 问答库查题"),
            ("/feedback", 200, "意见反馈 - 问答库查题"),
            ("/features", 200, "功能演示 - 问答库查题"),
            ("/notice", 200, "站点公告 - 问答库查题"),
            ("/question/999", 404, "没有这道题 - 问答库查题"),
            ("/question/abc", 404, "找不到页面 - 问答库查题"),
            ("/subject/nope", 404, "没有这个学科 - 问答库查题"),
            ("/nothing/here", 404, "找不到页面 - 问答库查题"),
        ]
        for path, status, title in cases:
            with self.subTest(path=path):
                response, page = self.site.get(path)
                self.assertEqual(response.status, status)
                self.assertEqual(title_of(page), title)
                self.assertIn('<form class="search" action="/search" method="get">', page)  # a search box everywhere

    def test_home_lists_the_latest_questions_and_every_subject(self):
        _, page = self.site.get("/")
        latest = sorted(SITE.questions, key=lambda q: q["date"], reverse=True)[:8]
        self.assertEqual(result_ids(page), [q["id"] for q in latest])
        for slug in SITE.subjects:
            self.assertIn(f'href="/subject/{slug}"', page)

    def test_a_question_shows_its_answer_tags_and_related_questions(self):
        _, page = self.site.get("/question/1")
        self.assertIn(SITE.by_id[1]["answer"], page)
        self.assertIn(f'href="{search_path("李白")}"', page)
        related = re.search(r"<h2>相关题目</h2><ul>(.*?)</ul>", page).group(1)
        self.assertIn('href="/question/4"', related)  # the other question on the poem
        self.assertNotIn('href="/question/1"', related)

    def test_the_notice_is_sent_in_gbk_and_says_so(self):
        response, data = self.site.request("GET", "/notice")
        self.assertEqual(response.getheader("Content-Type"), "text/html; charset=gbk")
        page = data.decode("gbk")
        self.assertIn('<meta charset="gbk">', page)
        self.assertIn('<input type="hidden" name="ie" value="gbk">', page)
        self.assertIn("本页用 GBK 编码发送", page)
        self.assertRaises(UnicodeDecodeError, data.decode, "utf-8")

    def test_the_features_page_calls_every_native_feature(self):
        _, page = self.site.get("/features")
        for use in ["alert(", "confirm(", "prompt(", "OnBtnClick()", "test1(", "navigator.platform",
                    'target="_blank"', "window.open("]:
            self.assertIn(use, page)

    def test_style_script_and_images(self):
        cases = [("/static/site.css", "text/css"), ("/static/site.js", "text/javascript"),
                 ("/suggest.js", "text/javascript"), ("/static/logo.png", "image/png")]
        cases += [(f"/static/icons/{slug}.png", "image/png") for slug in SITE.subjects]
        for path, kind in cases:
            with self.subTest(path=path):
                response, data = self.site.request("GET", path)
                self.assertEqual(response.status, 200)
                self.assertTrue(response.getheader("Content-Type").startswith(kind))
                if kind == "image/png":
                    self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n")
        _, terms = self.site.get("/suggest.js")
        self.assertIn('"李白"', terms)

    def test_head_answers_without_a_body(self):
        response, data = self.site.request("HEAD", "/")
        self.assertEqual(response.status, 200)
        self.assertGreater(int(response.getheader("Content-Length")), 0)
        self.assertEqual(data, b"")


class BadInput(SiteTest):
    def test_bad_requests_are_refused_with_a_page(self):
        cases = [
            ("GET", search_path("光" * 1000), 414),    # a huge query
            ("GET", "/search?q=%FF%FE", 400),           # not UTF-8
            ("GET", search_path("光", page="x"), 400),
            ("GET", search_path("光", page="0"), 400),
            ("GET", "/search?q=a&ie=big5", 400),        # a charset the site does not read
            ("GET", "/subject/math?page=-1", 400),
            ("PUT", "/", 501),
            ("DELETE", "/question/1", 501),
            ("POST", "/search", 404),
        ]
        for method, path, status in cases:
            with self.subTest(method=method, path=path[:40]):
                response, data = self.site.request(method, path)
                self.assertEqual(response.status, status)
                self.assertIn("问答库查题", data.decode("utf-8"))

    def test_a_malformed_request_line_gets_400(self):
        with socket.create_connection(("127.0.0.1", self.site.port), timeout=10) as s:
            s.sendall(b"GET /a b HTTP/1.1\r\n\r\n")
            answer = s.makefile("rb").read()
        self.assertTrue(answer.startswith(b"HTTP/1.1 400"), answer[:40])

    def test_feedback_is_thanked_and_counted(self):
        first = self.site.post_form({"name": "小明", "message": "题目很有用"})
        second = self.site.post_form({"message": "谢谢"})
        numbers = []
        for response, page in (first, second):
            self.assertEqual(response.status, 200)
            self.assertEqual(title_of(page), "谢谢你的反馈 - 问答库查题")
            numbers.append(int(re.search(r"第 (\d+) 条", page).group(1)))
        self.assertIn("小明，", first[1])
        self.assertEqual(numbers[1], numbers[0] + 1)

    def test_a_bad_form_gets_400_and_the_form_again(self):
        cases = [
            ({"name": "小明"}, "application/x-www-form-urlencoded", "请写下你想说的话。"),
            ({"name": "名" * 41, "message": "好"}, "application/x-www-form-urlencoded", "称呼最多 40 个字。"),
            ({"message": "长" * 1001}, "application/x-www-form-urlencoded", "反馈最多 1000 个字。"),
            ({"message": "好"}, "text/plain", "表单应当以 application/x-www-form-urlencoded 提交。"),
            (b"message=%FF", "application/x-www-form-urlencoded", "提交的表单无法解读。"),
            (b"no-equals-sign", "application/x-www-form-urlencoded", "提交的表单无法解读。"),
            (b"&".join(b"a%d=1" % i for i in range(20)), "application/x-www-form-urlencoded", "提交的表单无法解读。"),
        ]
        for fields, content_type, message in cases:
            with self.subTest(message=message, fields=str(fields)[:30]):
                response, page = self.site.post_form(fields, content_type)
                self.assertEqual(response.status, 400)
                self.assertIn(message, page)
        _, page = self.site.post_form({"name": "小明"})
        self.assertIn('value="小明"', page)  # what was typed is kept

    def test_a_form_too_large_or_without_length_is_refused(self):
        response, _ = self.site.request("POST", "/feedback", b"message=" + b"x" * (server.MAX_FORM_BYTES + 1),
                                        {"Content-Type": "application/x-www-form-urlencoded"})
        self.assertEqual(response.status, 413)
        with socket.create_connection(("127.0.0.1", self.site.port), timeout=10) as s:
            s.sendall(b"POST /feedback HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n")
            answer = s.makefile("rb").read()
        self.assertTrue(answer.startswith(b"HTTP/1.1 400"), answer[:40])


class RecentSearches(SiteTest):
    def cookie_after(self, queries, cookie=""):
        for query in queries:
            response, _ = self.site.get(search_path(query), {"Cookie": cookie} if cookie else None)
            header = response.getheader("Set-Cookie")
            if header:
                cookie = header.split(";")[0]
        return cookie

    def test_the_last_five_searches_are_remembered_newest_first(self):
        cookie = self.cookie_after(["李白", "光速", "水", "勾股定理", "planet", "太阳系", "光速"])
        self.assertEqual(server.recent_searches(cookie), ["光速", "太阳系", "planet", "勾股定理", "水"])
        _, page = self.site.get("/", {"Cookie": cookie})
        self.assertIn(f'你最近搜过：<a href="{search_path("光速")}">光速</a>', page)

    def test_a_search_already_first_sets_no_cookie(self):
        cookie = self.cookie_after(["李白"])
        response, _ = self.site.get(search_path("李白"), {"Cookie": cookie})
        self.assertIsNone(response.getheader("Set-Cookie"))

    def test_a_malformed_cookie_is_ignored(self):
        for cookie in ["recent=%FF%FE", "recent=" + "x" * 200, "other=1; recent", "recent=%0A%0A"]:
            with self.subTest(cookie=cookie[:30]):
                response, page = self.site.get("/", {"Cookie": cookie})
                self.assertEqual(response.status, 200)
                self.assertNotIn("你最近搜过", page)


class RequestLog(unittest.TestCase):
    def test_one_line_per_request(self):
        requests = [("/", 200), (search_path("李白"), 200), ("/question/999", 404), ("/static/logo.png", 200),
                    ("/search?q=%FF", 400)]
        site = Running()
        try:
            for path, _ in requests:
                site.request("GET", path)
            with socket.create_connection(("127.0.0.1", site.port), timeout=10) as s:
                s.sendall(b"GET /\x1b[31m HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
                s.makefile("rb").read()
        finally:
            site.close()
        # A line is written once the answer has gone out, so lines of requests
        # in a row may swap places.
        lines = sorted(site.log.lines(), key=lambda line: line.split('"')[1])
        requests.append(("/?[31m", 404))  # no control characters written
        self.assertEqual(len(lines), len(requests), lines)
        for line, (path, status) in zip(lines, sorted(requests)):
            self.assertRegex(line, r'^127\.0\.0\.1 \[[-0-9: ]+\] "GET ' + re.escape(path) + r' HTTP/1\.1" '
                             + str(status) + r" \d+$")


class Stopping(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.log = os.path.join(self.folder.name, "server.log")
        self.pidfile = os.path.join(self.folder.name, "server.pid")

    def tearDown(self):
        server.stop(self.pidfile)
        self.folder.cleanup()

    def command(self, *args):
        return [sys.executable, os.path.join(DEMO, "server.py"), "--log", self.log, "--pidfile", self.pidfile, *args]

    @staticmethod
    def accepts(port):
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                return True
        except OSError:
            return False

    def test_sigterm_ends_the_server_cleanly(self):
        process = subprocess.Popen(self.command("--port", "0"), stdout=subprocess.PIPE, text=True)
        try:
            port = int(re.match(r"serving http://127\.0\.0\.1:(\d+)/", process.stdout.readline()).group(1))
            self.assertTrue(self.accepts(port))
            process.send_signal(signal.SIGTERM)
            self.assertEqual(process.wait(timeout=10), 0)
        finally:
            process.kill()
            process.stdout.close()
        self.assertFalse(self.accepts(port))
        self.assertFalse(os.path.exists(self.pidfile))
        with open(self.log, encoding="utf-8") as f:
            self.assertEqual(f.read().splitlines()[-1], "stopped")

    def test_a_daemon_is_stopped_by_its_pid_file_and_a_second_start_replaces_it(self):
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
        pids = []
        for _ in range(2):
            subprocess.run(self.command("--port", str(port), "--daemon"), check=True, stdout=subprocess.DEVNULL)
            with open(self.pidfile) as f:
                pids.append(int(f.read()))
            self.assertTrue(self.accepts(port))
        self.assertFalse(server.alive(pids[0]), "the first server is still running")
        subprocess.run(self.command("--stop"), check=True)
        self.assertFalse(server.alive(pids[1]))
        self.assertFalse(self.accepts(port))
        self.assertFalse(os.path.exists(self.pidfile))

    def test_stop_leaves_a_process_that_is_not_the_server_alone(self):
        other = subprocess.Popen([sys.executable, "-c", "import time; time.sleep(30)"])
        try:
            with open(self.pidfile, "w") as f:
                f.write(str(other.pid))
            subprocess.run(self.command("--stop"), check=True)
            self.assertIsNone(other.poll())
        finally:
            other.kill()
            other.wait()

    def test_a_busy_port_is_reported(self):
        with socket.socket() as busy:
            busy.bind(("127.0.0.1", 0))
            busy.listen()
            result = subprocess.run(self.command("--port", str(busy.getsockname()[1])), capture_output=True,
                                    text=True, timeout=30)
        self.assertEqual(result.returncode, 1)
        self.assertIn("cannot listen", result.stderr)


class QuestionBank(unittest.TestCase):
    def test_the_bank_is_large_enough_and_complete(self):
        with open(os.path.join(DEMO, "questions.json"), encoding="utf-8") as f:
            bank = json.load(f)
        questions, subjects = bank["questions"], {s["slug"] for s in bank["subjects"]}
        self.assertGreaterEqual(len(questions), 80)
        self.assertGreaterEqual(len(subjects), 8)
        self.assertEqual(len({q["id"] for q in questions}), len(questions))
        chinese = [q for q in questions if re.search("[\u4e00-\u9fff]", q["question"])]
        self.assertGreater(len(chinese), len(questions) * 0.7)
        for q in questions:
            with self.subTest(id=q["id"]):
                self.assertIn(q["subject"], subjects)
                self.assertTrue(q["answer"] and q["tags"])
                self.assertRegex(q["date"], r"^20\d\d-\d\d-\d\d$")
                time.strptime(q["date"], "%Y-%m-%d")


class ReadmePictures(unittest.TestCase):
    def test_every_picture_the_readme_shows_is_in_docs(self):
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
            pictures = re.findall(r"!\[[^\]]*\]\(([^)]+)\)", f.read())
        self.assertGreaterEqual(len(pictures), 5)
        for picture in pictures:
            with self.subTest(picture=picture):
                self.assertTrue(picture.startswith("docs/"))
                with open(os.path.join(ROOT, picture), "rb") as f:
                    self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")


if __name__ == "__main__":
    # A run that ran no test (a filter matching none, every test skipped) fails.
    result = unittest.main(exit=False).result
    ran = result.testsRun - len(result.skipped)
    if ran == 0:
        print("no test ran", file=sys.stderr)
    sys.exit(0 if result.wasSuccessful() and ran > 0 else 1)
