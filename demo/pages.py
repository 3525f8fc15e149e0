"""The site's pages as HTML text. Every page has the same header (logo, search
box, navigation) and footer; text from the question bank or the visitor is
escaped where it is put in."""
import html
import urllib.parse

from search import highlight

SITE = "问答库查题"
PAGE_SIZE = 10

# The rules every page needs to be readable are in the page itself, so it shows
# at once; /static/site.css adds the finish (borders, corners, hover, widths).
INLINE_STYLE = """
body { margin: 0; background-color: #f4f6fa; color: #1f2933; font-size: 15px; }
a { color: #1d4f91; }
.top { background-color: #2d5fa8; color: #ffffff; padding: 10px 20px; }
.top a { color: #ffffff; }
.brand { font-size: 20px; font-weight: bold; text-decoration: none; }
.search { display: inline; margin: 0 0 0 24px; }
.nav { margin-left: 16px; }
.nav a { margin-left: 10px; }
.suggest { font-size: 13px; }
.suggest a { margin-right: 8px; }
.main { padding: 8px 20px 16px 20px; }
h1 { font-size: 24px; margin: 12px 0; }
h2 { font-size: 18px; margin: 18px 0 8px 0; }
.card { background-color: #ffffff; padding: 10px 16px; margin: 0 0 10px 0; }
.card p { margin: 4px 0; }
.title { font-size: 17px; }
.meta { color: #5f6f84; font-size: 13px; }
.meta a { color: #5f6f84; }
.preview { color: #3e4c59; font-size: 14px; }
mark { background-color: #ffe680; color: #1f2933; }
.answer { background-color: #eef7f0; padding: 12px 16px; margin: 0 0 10px 0; }
.answer p { margin: 4px 0; font-size: 16px; }
.tags a { margin-right: 8px; }
.subjects { list-style-type: none; padding: 0; margin: 0; }
.subjects li { margin: 0 0 8px 0; }
.pages a { margin: 0 4px; }
.tips li { margin: 4px 0; }
.result { background-color: #fff8dc; padding: 8px 16px; }
.demo p { margin: 8px 0; }
.error { color: #b42318; font-weight: bold; }
.foot { color: #5f6f84; font-size: 13px; padding: 8px 20px 20px 20px; }
.foot a { color: #5f6f84; }
"""


def esc(text):
    return html.escape(str(text), quote=True)


def search_url(query, page=1):
    params = {"q": query}
    if page > 1:
        params["page"] = page
    return "/search?" + urllib.parse.urlencode(params)


def layout(title, body, query="", charset="utf-8"):
    """A whole page. On a page served in another charset the search form says
    which one its fields arrive in."""
    full_title = SITE if title == SITE else f"{title} - {SITE}"
    charset_field = "" if charset == "utf-8" else f'<input type="hidden" name="ie" value="{esc(charset)}">'
    return f"""<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="{esc(charset)}">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{esc(full_title)}</title>
<link rel="icon" type="image/png" href="/static/logo.png">
<style>{INLINE_STYLE}</style>
<link rel="stylesheet" href="/static/site.css">
</head>
<body>
<div class="top">
<a class="brand" href="/"><img src="/static/logo.png" width="32" height="32" alt=""> {SITE}</a>
<form class="search" action="/search" method="get">{charset_field}<input id="q" type="text" name="q" value="{esc(query)}" size="30" placeholder="输入题目或关键词" autocomplete="off"> <button type="submit">查题</button></form>
<span class="nav"><a href="/subjects">学科</a> <a href="/features">功能演示</a> <a href="/about">关于</a> <a href="/feedback">反馈</a></span>
<div id="suggest" class="suggest"></div>
</div>
<div class="main">
{body}
</div>
<div class="foot">问答库查题 · 一个演示用的小题库 · <a href="/notice">站点公告</a> · <a href="/about">关于本站</a></div>
<script src="/suggest.js"></script>
<script src="/static/site.js"></script>
</body>
</html>
"""


def subject_link(subject, icon=False):
    image = (f'<img src="/static/icons/{esc(subject["slug"])}.png" width="24" height="24" alt=""> '
             if icon else "")
    return f'<a href="/subject/{esc(subject["slug"])}">{image}{esc(subject["name"])}</a>'


def question_card(q, subjects, terms=()):
    """One question in a list: its text (matched terms marked), the start of
    its answer, its subject and date."""
    return (f'<div class="card"><p class="title"><a href="/question/{q["id"]}">{highlight(q["question"], terms)}</a></p>'
            f'<p class="preview">{highlight(q["answer"], terms, window=70)}</p>'
            f'<p class="meta">{subject_link(subjects[q["subject"]])} · {esc(q["date"])}</p></div>')


def links(queries):
    return " ".join(f'<a href="{esc(search_url(q))}">{esc(q)}</a>' for q in queries)


def recent_block(recent):
    return f'<p class="meta">你最近搜过：{links(recent)}</p>' if recent else ""


def subject_list(subjects, counts):
    items = "".join(f'<li>{subject_link(s, icon=True)} <span class="meta">{counts[s["slug"]]} 道题 · {esc(s["blurb"])}</span></li>'
                    for s in subjects.values())
    return f'<ul class="subjects">{items}</ul>'


EXAMPLES = ["李白", "静夜思的作者", "光在真空中的速度", "勾股定理", "planet", "H2O"]


def home(latest, subjects, counts, total, recent):
    body = (f"<h1>{SITE}</h1>"
            f'<p>收录 {total} 道题，覆盖 {len(subjects)} 个学科，每道题都有解答。输入题目中的字词或整句话，就能找到答案。</p>'
            f'<p class="meta">试试：{links(EXAMPLES)}</p>'
            f"{recent_block(recent)}"
            "<h2>最新题目</h2>" + "".join(question_card(q, subjects) for q in latest) +
            "<h2>按学科浏览</h2>" + subject_list(subjects, counts))
    return layout(SITE, body)


def pager(total, page, url):
    pages = max(1, -(-total // PAGE_SIZE))
    if pages == 1:
        return ""
    parts = []
    if page > 1:
        parts.append(f'<a href="{esc(url(page - 1))}">上一页</a>')
    for n in range(1, pages + 1):
        parts.append(f"<b>{n}</b>" if n == page else f'<a href="{esc(url(n))}">{n}</a>')
    if page < pages:
        parts.append(f'<a href="{esc(url(page + 1))}">下一页</a>')
    return f'<p class="pages">{" ".join(parts)}</p>'


def results(query, found, page, subjects):
    shown = found[(page - 1) * PAGE_SIZE:page * PAGE_SIZE]
    body = (f'<p class="meta">找到 {len(found)} 道与“{esc(query)}”有关的题</p>' +
            "".join(question_card(q, subjects, terms) for q, terms in shown) +
            pager(len(found), page, lambda n: search_url(query, n)))
    return layout(f"搜索：{query}", body, query)


def no_results(query, partial, similar, popular, subjects, counts, recent):
    if query.strip():
        heading = f"<h1>没有找到与“{esc(query)}”有关的题</h1>"
    else:
        heading = "<h1>请输入要查的题目</h1>"
    similar_item = f"<li>你要找的是不是：{links(similar)}</li>" if similar else ""
    body = (heading +
            '<div class="card"><p>可以这样试试：</p><ul class="tips">'
            f"{similar_item}"
            "<li>少输几个字，只留题目里最关键的词，比如“光速”“勾股定理”；</li>"
            "<li>检查有没有错别字，或者换一种说法；</li>"
            "<li>英文题目可以直接输入英文单词，比如 planet、Newton；</li>"
            f"<li>大家常搜：{links(popular)}</li></ul></div>"
            f"{recent_block(recent)}" +
            ("<h2>只含部分字词的题</h2>" + "".join(question_card(q, subjects, terms) for q, terms in partial)
             if partial else "") +
            "<h2>也可以按学科浏览</h2>" + subject_list(subjects, counts))
    return layout(f"搜索：{query}" if query.strip() else "搜索", body, query)


def question(q, subject, related, subjects):
    tags = " ".join(f'<a href="{esc(search_url(t))}">{esc(t)}</a>' for t in q["tags"])
    related_items = "".join(f'<li><a href="/question/{r["id"]}">{esc(r["question"])}</a> '
                            f'<span class="meta">{esc(subjects[r["subject"]]["name"])}</span></li>' for r in related)
    body = (f'<p class="meta">{subject_link(subject, icon=True)} · {esc(q["date"])}</p>'
            f'<h1>{esc(q["question"])}</h1>'
            f'<div class="answer"><p class="meta">解答</p><p>{esc(q["answer"])}</p></div>'
            f'<p class="meta tags">标签：{tags}</p>' +
            (f"<h2>相关题目</h2><ul>{related_items}</ul>" if related else ""))
    return layout(q["question"], body)


def subject_page(subject, questions, page, subjects):
    shown = questions[(page - 1) * PAGE_SIZE:page * PAGE_SIZE]
    body = (f'<h1><img src="/static/icons/{esc(subject["slug"])}.png" width="24" height="24" alt=""> {esc(subject["name"])}</h1>'
            f'<p>{esc(subject["blurb"])}本学科共 {len(questions)} 道题，新题在前。</p>' +
            "".join(question_card(q, subjects) for q in shown) +
            pager(len(questions), page, lambda n: f'/subject/{subject["slug"]}' + (f"?page={n}" if n > 1 else "")))
    return layout(subject["name"], body)


def all_subjects(subjects, counts):
    return layout("全部学科", "<h1>全部学科</h1>" + subject_list(subjects, counts))


def about(total, subject_count):
    body = f"""<h1>关于本站</h1>
<div class="card">
<p>问答库查题是 qlookup 的演示站点：一个只在本机（127.0.0.1）上运行的小题库，收录 {total} 道题，覆盖 {subject_count} 个学科。</p>
<p>搜索会把中文拆成相邻的两个字来比对，所以整句话、题目里的几个字或者答案里的词都能找到题；结果按相关程度排序，匹配的字词会标出来。</p>
<p>网页里的提示框、确认框和输入框在 qlookup 中会变成本机对话框，<a href="/features">功能演示</a>页逐一演示了这些功能；<a href="/notice">站点公告</a>是一个用 GBK 编码发送的页面。</p>
<p>服务器只用 Python 标准库写成，每个请求记一行日志。有意见可以在<a href="/feedback">反馈</a>页告诉我们。</p>
</div>"""
    return layout("关于本站", body)


def feedback_form(name="", message="", error=""):
    error_line = f'<p class="error">{esc(error)}</p>' if error else ""
    body = f"""<h1>意见反馈</h1>
<div class="card">
{error_line}<form action="/feedback" method="post" accept-charset="utf-8">
<p>你的称呼（可以不填）：<br><input type="text" name="name" value="{esc(name)}" size="30" maxlength="40"></p>
<p>想说的话：<br><textarea name="message" rows="5" cols="50">{esc(message)}</textarea></p>
<p><button type="submit">提交反馈</button></p>
</form>
</div>"""
    return layout("意见反馈", body)


def thanks(name, number):
    who = f"{esc(name)}，" if name else ""
    body = (f"<h1>谢谢你的反馈</h1><div class=\"card\"><p>{who}我们收到了你的意见，这是本站收到的第 {number} 条反馈。</p>"
            '<p><a href="/">回到首页</a>继续查题。</p></div>')
    return layout("谢谢你的反馈", body)


def notice():
    """The page served in GBK: only characters that GBK has."""
    body = """<h1>站点公告</h1>
<div class="card">
<p>本页用 GBK 编码发送，响应头和页面里都写明了字符集。能正常看到这几行汉字，说明浏览器按 GBK 解码了页面。</p>
<p>从这一页的搜索框提交的字词也以 GBK 编码发送，服务器按表单里注明的字符集解读。</p>
<p>题库会不定期增加新题。发现答案有误，请到反馈页告诉我们，谢谢！</p>
</div>"""
    return layout("站点公告", body, charset="gbk")


def features():
    body = """<h1>功能演示</h1>
<p>这一页用到 qlookup 为网页提供的每一项本机功能。按钮可以用鼠标点，也可以按 Tab 键选中后按回车。在普通浏览器里，本机函数并不存在，页面会如实说明。</p>
<div class="card demo">
<p><button type="button" id="demo-alert">提示框 alert</button>
 <button type="button" id="demo-confirm">确认框 confirm</button>
 <button type="button" id="demo-prompt">输入框 prompt</button></p>
<p><button type="button" id="demo-onbtnclick">调用 OnBtnClick()</button>
 <button type="button" id="demo-test1">调用 test1()</button>
 <button type="button" id="demo-platform">读取 navigator.platform</button></p>
<p><a href="/about" target="_blank">在新窗口打开“关于本站”</a>
 <button type="button" id="demo-open">用 window.open 打开天文学科页</button></p>
</div>
<p class="result">结果：<span id="result">还没有操作</span></p>
<p class="meta">这台电脑的 navigator.platform：<b id="platform"></b></p>
<script>
(function () {
  var result = document.getElementById('result');

  // Shows what a demonstration returned, on the page and in the window's caption.
  function show(text) {
    result.textContent = text;
    document.title = '功能演示：' + text + ' - 问答库查题';
  }

  function on(id, handler) {
    document.getElementById(id).onclick = handler;
  }

  on('demo-alert', function () {
    alert('你好！这个提示框由网页的 alert 发出。');
    show('alert 已关闭');
  });
  on('demo-confirm', function () {
    show('confirm 返回 ' + confirm('要继续吗？'));
  });
  on('demo-prompt', function () {
    var name = prompt('你的名字是？', '同学');
    show(name === null ? 'prompt 被取消' : 'prompt 返回“' + name + '”');
  });
  on('demo-onbtnclick', function () {
    try {
      show('OnBtnClick() 返回 ' + typeof OnBtnClick());
    } catch (e) {
      show('没有 OnBtnClick 这个函数');
    }
  });
  on('demo-test1', function () {
    try {
      show('test1() 返回 ' + typeof test1(1, '二'));
    } catch (e) {
      show('没有 test1 这个函数');
    }
  });
  on('demo-platform', function () {
    show('navigator.platform 是 ' + navigator.platform);
  });
  on('demo-open', function () {
    window.open('/subject/astronomy');
  });
  document.getElementById('platform').textContent = navigator.platform;
})();
</script>"""
    return layout("功能演示", body)


def error(title, message, query=""):
    body = f'<h1>{esc(title)}</h1><div class="card"><p>{esc(message)}</p><p><a href="/">回到首页</a></p></div>'
    return layout(title, body, query)
