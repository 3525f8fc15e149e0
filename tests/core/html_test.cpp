// Tokenizer and tree builder tables: input -> DumpTree of the parsed tree.
#include <gtest/gtest.h>

#include "html_parser.h"
#include "html_tokenizer.h"

namespace standin {
namespace {

std::string Body(std::string_view html) {
  auto doc = ParseHtml(html);
  std::string d = DumpTree(*doc);
  return d;
}

// The dump of the body only, for body-content cases.
std::string BodyOnly(std::string_view html) {
  auto doc = ParseHtml(html);
  Node* body = nullptr;
  ForEachNode(*doc, [&](Node& n) {
    if (n.IsElement("body")) { body = &n; return false; }
    return true;
  });
  return body ? DumpTree(*body) : "<no body>";
}

struct Case {
  const char* input;
  const char* expected;
};

TEST(HtmlTree, Documents) {
  const Case cases[] = {
      {"", "#document(html(head, body))"},
      {"hi", "#document(html(head, body(\"hi\")))"},
      {"<!DOCTYPE html><title>T</title>x",
       "#document(!doctype html, html(head(title(\"T\")), body(\"x\")))"},
      {"<!doctype HTML PUBLIC \"x\"><html lang=en><head><meta charset=utf-8>"
       "<link rel=stylesheet href=a.css></head><body class=b>x</body></html>",
       "#document(!doctype html, html(@lang=en, head(meta(@charset=utf-8), "
       "link(@rel=stylesheet, @href=a.css)), body(@class=b, \"x\")))"},
      {"<meta name=a><p>x<style>p{}</style>",
       "#document(html(head(meta(@name=a)), body(p(\"x\", style(\"p{}\")))))"},
      {"<html><head><title>a &lt; b</title><script>if (a<b) x='</p>';</script></head></html>",
       "#document(html(head(title(\"a < b\"), script(\"if (a<b) x='</p>';\")), body))"},
      {"<!-- c1 --><html><!--c2--><body>x<!--c3-->",
       "#document(<!-- c1 -->, html(<!--c2-->, head, body(\"x\", <!--c3-->)))"},
      {"<head></head> <body>y", "#document(html(head, \" \", body(\"y\")))"},
      {"<body a=1><body a=2 b=3>", "#document(html(head, body(@a=1, @b=3)))"},
      {"<p>x</p></body></html><p>after",
       "#document(html(head, body(p(\"x\"), p(\"after\"))))"},
      {"<title>x", "#document(html(head(title(\"x\")), body))"},
      {"<script>a</b>", "#document(html(head(script(\"a</b>\")), body))"},
  };
  for (const Case& c : cases) EXPECT_EQ(Body(c.input), c.expected) << "input: " << c.input;
}

TEST(HtmlTree, BodyContent) {
  const Case cases[] = {
      // Void elements.
      {"a<br>b<hr><img src=x.png><input type=text value=v>c",
       "body(\"a\", br, \"b\", hr, img(@src=x.png), input(@type=text, @value=v), \"c\")"},
      {"<br/><wbr><area><embed><source><track><param><col>",
       "body(br, wbr, area, embed, source, track, param)"},
      {"<div/>x", "body(div(\"x\"))"},
      {"</br>", "body(br)"},
      // Attributes.
      {"<a href='s q' title=\"d q\" x=unq y z=>t</a>",
       "body(a(@href=s q, @title=d q, @x=unq, @y=, @z=, \"t\"))"},
      {"<p ID=1 id=2 Class=A>x", "body(p(@id=1, @class=A, \"x\"))"},
      {"<DIV><SPAN>x</span></DiV>", "body(div(span(\"x\")))"},
      {"<a href=\"?a=1&amp;b=2&copy=3\">x</a>", "body(a(@href=?a=1&b=2&copy=3, \"x\"))"},
      // Character references.
      {"&amp;&lt;&gt;&quot;&apos;&copy;&reg;&nbsp;", "body(\"&<>\\\"'\xC2\xA9\xC2\xAE\xC2\xA0\")"},
      {"&#65;&#x42;&#X43;&#0;&#x110000;&#128;", "body(\"ABC\xEF\xBF\xBD\xEF\xBF\xBD\xE2\x82\xAC\")"},
      {"&unknown; & &# &#x; &amp", "body(\"&unknown; & &# &#x; &\")"},
      {"&copy2023 &notit; &hellip;&mdash;&euro;&alpha;&Omega;",
       "body(\"\xC2\xA9" "2023 \xC2\xACit; \xE2\x80\xA6\xE2\x80\x94\xE2\x82\xAC\xCE\xB1\xCE\xA9\")"},
      // Implied end tags.
      {"<p>a<p>b", "body(p(\"a\"), p(\"b\"))"},
      {"<p>a<div>b</div>", "body(p(\"a\"), div(\"b\"))"},
      {"<ul><li>a<li>b<ul><li>c</ul><li>d</ul>",
       "body(ul(li(\"a\"), li(\"b\", ul(li(\"c\"))), li(\"d\")))"},
      {"<dl><dt>a<dd>b<dt>c</dl>", "body(dl(dt(\"a\"), dd(\"b\"), dt(\"c\")))"},
      {"<select><option>a<option>b<optgroup><option>c</select>",
       "body(select(option(\"a\"), option(\"b\"), optgroup(option(\"c\"))))"},
      {"<h1>a<h2>b</h1>c", "body(h1(\"a\"), h2(\"b\"), \"c\")"},
      {"x</p>y", "body(\"x\", p, \"y\")"},
      // Tables.
      {"<table><tr><td>1<td>2<tr><th>3</table>",
       "body(table(tbody(tr(td(\"1\"), td(\"2\")), tr(th(\"3\")))))"},
      {"<table><thead><tr><td>h<tbody><tr><td>b</table>",
       "body(table(thead(tr(td(\"h\"))), tbody(tr(td(\"b\")))))"},
      {"<table><td>x</td></table>", "body(table(tbody(tr(td(\"x\")))))"},
      {"<table><caption>c</caption><col><tr><td>1</table>",
       "body(table(caption(\"c\"), colgroup(col), tbody(tr(td(\"1\")))))"},
      {"<table>oops<tr><td>1</table>", "body(\"oops\", table(tbody(tr(td(\"1\")))))"},
      {"<td>x</td>", "body(\"x\")"},
      {"<table><tr><td><table><tr><td>in</table>out</table>",
       "body(table(tbody(tr(td(table(tbody(tr(td(\"in\")))), \"out\")))))"},
      // Raw text.
      {"<textarea>\n a<b>&amp;</textarea>", "body(textarea(\" a<b>&\"))"},
      {"<pre>\nx\n</pre>", "body(pre(\"x\\n\"))"},
      {"x<style>a > b { }</style>", "body(\"x\", style(\"a > b { }\"))"},
      {"x<script>document.write('<script>')</SCRIPT >x",
       "body(\"x\", script(\"document.write('<script>')\"), \"x\")"},
      {"<xmp><b>x</b></xmp>", "body(xmp(\"<b>x</b>\"))"},
      {"<plaintext><a></plaintext>", "body(plaintext(\"<a></plaintext>\"))"},
      // Formatting elements: misnesting and reconstruction.
      {"<b>1<i>2</b>3</i>4", "body(b(\"1\", i(\"2\")), i(\"3\"), \"4\")"},
      {"<p><b>x</p><p>y", "body(p(b(\"x\")), p(b(\"y\")))"},
      {"<a href=1>x<a href=2>y", "body(a(@href=1, \"x\"), a(@href=2, \"y\"))"},
      {"<b><b><b><b>x", "body(b(b(b(b(\"x\")))))"},
      {"</b>x</span>", "body(\"x\")"},
      {"<div><span>x</div>y", "body(div(span(\"x\")), \"y\")"},
      {"<button>a<button>b", "body(button(\"a\"), button(\"b\"))"},
      // Comments and bogus markup.
      {"a<!--x-->b<!---->c<!-->d", "body(\"a\", <!--x-->, \"b\", <!---->, \"c\", <!---->, \"d\")"},
      {"a<?php x ?>y<!x>z", "body(\"a\", <!--?php x ?-->, \"y\", <!--x-->, \"z\")"},
      {"a < b <3 c<", "body(\"a < b <3 c<\")"},
      {"a</ x>b</>c", "body(\"a\", <!-- x-->, \"bc\")"},
      {"a<![CDATA[x]]>", "body(\"a\", <!--[CDATA[x]]-->)"},
      // Newlines.
      {"a\r\nb\rc", "body(\"a\\nb\\nc\")"},
      // Foreign content self-closing.
      {"<svg><rect/><circle/></svg>x", "body(svg(rect, circle), \"x\")"},
  };
  for (const Case& c : cases) EXPECT_EQ(BodyOnly(c.input), c.expected) << "input: " << c.input;
}

TEST(HtmlTree, TruncatedAndMalformed) {
  const Case cases[] = {
      {"<div", "body"},
      {"<div class=\"x", "body"},
      {"<p>a<b", "body(p(\"a\"))"},
      {"x<!-- open", "body(\"x\", <!-- open-->)"},
      {"<!DOCTYPE", "body"},
      {"</", "body(\"</\")"},
      {"<script>never closed", "body"},
      {"&#x", "body(\"&#x\")"},
      {"<a href=x>&am", "body(a(@href=x, \"&am\"))"},
      {"<textarea>abc", "body(textarea(\"abc\"))"},
  };
  for (const Case& c : cases) EXPECT_EQ(BodyOnly(c.input), c.expected) << "input: " << c.input;
  // The unclosed script in head: the text stays in the script.
  EXPECT_EQ(Body("<script>never closed"),
            "#document(html(head(script(\"never closed\")), body))");
}

TEST(HtmlTree, ParentLinksAreConsistent) {
  auto doc = ParseHtml("<table>x<tr><td><b>1<p>2</b>3</table><ul><li>a<li>b</ul>");
  ForEachNode(*doc, [&](Node& n) {
    for (auto& c : n.children) EXPECT_EQ(c->parent, &n);
    return true;
  });
}

TEST(HtmlTokenizer, Tokens) {
  HtmlTokenizer t("<a B='1' b=2/>x&amp;y</a><!--c--><!DOCTYPE html>");
  HtmlToken tok = t.Next();
  ASSERT_EQ(tok.kind, HtmlToken::Kind::StartTag);
  EXPECT_EQ(tok.name, "a");
  ASSERT_EQ(tok.attributes.size(), 1u);
  EXPECT_EQ(tok.attributes[0].first, "b");
  EXPECT_EQ(tok.attributes[0].second, "1");
  EXPECT_FALSE(tok.selfClosing);  // "2/" is the unquoted value
  tok = t.Next();
  EXPECT_EQ(tok.kind, HtmlToken::Kind::Character);
  EXPECT_EQ(tok.data, "x&y");
  tok = t.Next();
  EXPECT_EQ(tok.kind, HtmlToken::Kind::EndTag);
  tok = t.Next();
  EXPECT_EQ(tok.kind, HtmlToken::Kind::Comment);
  EXPECT_EQ(tok.data, "c");
  tok = t.Next();
  EXPECT_EQ(tok.kind, HtmlToken::Kind::Doctype);
  EXPECT_EQ(tok.name, "html");
  EXPECT_EQ(t.Next().kind, HtmlToken::Kind::EndOfFile);
  EXPECT_EQ(t.Next().kind, HtmlToken::Kind::EndOfFile);

  HtmlTokenizer s("<br/>");
  tok = s.Next();
  EXPECT_TRUE(tok.selfClosing);
}

TEST(HtmlTokenizer, AttributeReferenceRule) {
  EXPECT_EQ(DecodeCharacterReferences("&copy=1", true), "&copy=1");
  EXPECT_EQ(DecodeCharacterReferences("&copyx", true), "&copyx");
  EXPECT_EQ(DecodeCharacterReferences("&copy x", true), "\xC2\xA9 x");
  EXPECT_EQ(DecodeCharacterReferences("&copy=1", false), "\xC2\xA9=1");
  EXPECT_EQ(DecodeCharacterReferences("&lt;&LT;&GT", false), "<<>");
}

TEST(HtmlFragment, InnerHtml) {
  auto nodes = ParseHtmlFragment("<b>x</b>y<p>z", "div");
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(DumpTree(*nodes[0]), "b(\"x\")");
  EXPECT_EQ(nodes[0]->parent, nullptr);
  EXPECT_EQ(DumpTree(*nodes[2]), "p(\"z\")");
  auto text = ParseHtmlFragment("<b>&amp;", "textarea");
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0]->text, "<b>&");
  auto li = ParseHtmlFragment("<li>a<li>b</ul></div>c", "ul");
  ASSERT_EQ(li.size(), 2u);
  EXPECT_EQ(DumpTree(*li[1]), "li(\"bc\")");
  EXPECT_TRUE(ParseHtmlFragment("", "div").empty());
  auto nohtml = ParseHtmlFragment("<html><body>x</body></html>", "div");
  ASSERT_EQ(nohtml.size(), 1u);
}

// The deepest element of a tree and its depth.
std::pair<Node*, size_t> Deepest(Node& root) {
  std::pair<Node*, size_t> deepest{&root, 0};
  ForEachNode(root, [&](Node& node) {
    size_t depth = NodeDepth(node);
    if (node.IsElement() && depth > deepest.second) deepest = {&node, depth};
    return true;
  });
  return deepest;
}

// A page that sets the innerHTML of its deepest element again and again:
// the fragment parser counts the element's own depth, so the tree stops
// growing at the cap instead of stacking a capped fragment on each level.
TEST(HtmlFragment, RepeatedInnerHtmlOnTheDeepestElementStaysCapped) {
  std::string nested;
  for (int i = 0; i < 600; ++i) nested += "<div>";
  const std::string markups[] = {nested + "x", "<br><br>", "<b><i>" + nested + "</i></b><script>s</script>"};
  for (const std::string& markup : markups) {
    auto doc = ParseHtml("<body>" + markup);
    for (int round = 0; round < 20; ++round) {
      Node* deepest = Deepest(*doc).first;
      for (auto& child : ParseHtmlFragment(markup, *deepest)) deepest->AppendChild(std::move(child));
    }
    EXPECT_LE(Deepest(*doc).second, kMaxHtmlDepth + 1) << markup.substr(0, 40);
  }
  // Within the cap a fragment parses as it does at the top of a tree.
  auto doc = ParseHtml("<body><div id=d></div>");
  Node* div = FindElementById(*doc, "d");
  auto nodes = ParseHtmlFragment("<p>a<b>b</p>c", *div);
  std::string dump;
  for (auto& node : nodes) dump += DumpTree(*node) + ";";
  EXPECT_EQ(dump, "p(\"a\", b(\"b\"));b(\"c\");");
}

TEST(HtmlSerialize, OuterAndInner) {
  auto doc = ParseHtml("<!DOCTYPE html><p class='a\"b'>x &amp; &lt;y&gt;&nbsp;<br><script>a<b</script><!--c-->");
  EXPECT_EQ(OuterHtml(*doc),
            "<!DOCTYPE html><html><head></head><body><p class=\"a&quot;b\">x &amp; &lt;y&gt;&nbsp;"
            "<br><script>a<b</script><!--c--></p></body></html>");
  Node* p = nullptr;
  ForEachNode(*doc, [&](Node& n) {
    if (n.IsElement("p")) { p = &n; return false; }
    return true;
  });
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(InnerHtml(*p), "x &amp; &lt;y&gt;&nbsp;<br><script>a<b</script><!--c-->");
}

// Deep nesting, huge and truncated input: bounded, run under the sanitizers.
TEST(HtmlStress, DeepNestingIsCapped) {
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "<div>";
  deep += "x";
  auto doc = ParseHtml(deep);
  size_t maxDepth = 0;
  std::vector<std::pair<const Node*, size_t>> stack{{doc.get(), 0}};
  while (!stack.empty()) {
    auto [n, d] = stack.back();
    stack.pop_back();
    maxDepth = std::max(maxDepth, d);
    for (auto& c : n->children) stack.emplace_back(c.get(), d + 1);
  }
  EXPECT_LE(maxDepth, kMaxHtmlDepth + 2);
  EXPECT_NE(doc->children.back()->TextContent().find('x'), std::string::npos);
  std::string out = OuterHtml(*doc);
  EXPECT_GT(out.size(), 1000u);
  EXPECT_FALSE(DumpTree(*doc).empty());
}

TEST(HtmlStress, FormattingAndTablesStorm) {
  std::string s;
  for (int i = 0; i < 400; ++i) {
    s += "<p><b id=" + std::to_string(i) + "><i>x</p><table><tr><td><a href=" + std::to_string(i) +
         "><li><select><option>";
  }
  auto doc = ParseHtml(s);
  EXPECT_EQ(doc->children.size(), 1u);
  std::string mixed;
  for (int i = 0; i < 1000; ++i) mixed += "<b><i><u><s><em><strong><font><nobr><a>";
  doc = ParseHtml(mixed);
  EXPECT_FALSE(OuterHtml(*doc).empty());
}

TEST(HtmlStress, EveryPrefixParses) {
  const std::string page =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>T &amp; t</title>"
      "<style>p{color:red}</style><script>var a = '<b>';</script></head>"
      "<body class=x><p id='a'>Hello &copy; <b>bold <i>it</b> x</i><!-- c -->"
      "<table><tr><td>1<td>2</table><textarea>t</textarea><ul><li>a<li>b</ul>"
      "<form action=/q><input name=q value=\"&quot;\"><button>Go</button></form></body></html>";
  for (size_t n = 0; n <= page.size(); ++n) {
    auto doc = ParseHtml(std::string_view(page).substr(0, n));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->type, Node::Type::Document);
  }
}

}  // namespace
}  // namespace standin
