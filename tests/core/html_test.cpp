// Tokenizer and tree builder tables: input -> DumpTree of the parsed tree.
#include <gtest/gtest.h>

#include "html_parser.h"
#include "html_tokenizer.h"

namespace standin {
namespace {

// Parses the input as a full page and dumps it from the document node down. The expected strings
// therefore spell out the html, head and body that the parser supplies by itself: the empty input
// already gives "#document(html(head, body))".
std::string Body(std::string_view html) {
  auto doc = ParseHtml(html);
  std::string d = DumpTree(*doc);
  return d;
}

// The dump of the body only, for body-content cases.
std::string BodyOnly(std::string_view html) {
  // doc has to outlive the search, because body points into its tree. The dump is built as a
  // string before doc goes away.
  auto doc = ParseHtml(html);
  Node* body = nullptr;
  // body stays null when the walk finds no such element, as in a frameset page. The return below
  // then yields "<no body>", which fails a comparison visibly instead of dereferencing null.
  ForEachNode(*doc, [&](Node& n) {
    if (n.IsElement("body")) { body = &n; return false; }
    return true;
  });
  return body ? DumpTree(*body) : "<no body>";
}

// Both fields are C strings, so an embedded NUL would cut the input short when it turns into a
// string_view. Inputs with a NUL are for that reason checked outside the tables, from a
// std::string with an explicit length.
struct Case {
  const char* input;
  const char* expected;
};

// Whole-document rows, for what happens around the body. In "<body a=1><body a=2 b=3>" the second
// tag makes no new element but adds the attributes the first one lacks: a stays 1 and b=3 joins
// it. Content after "</body></html>" still lands in the body, so "after" becomes a second p there.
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
  // All rows share this one assertion, so the failure message has to name the input to tell which
  // row broke.
  for (const Case& c : cases) EXPECT_EQ(Body(c.input), c.expected) << "input: " << c.input;
}

// Rows for content below body, where html and head would be noise. Misnested formatting is the
// least obvious: in "<b>1<i>2</b>3</i>4" the "</b>" also ends the i inside it, but i has not been
// closed by its own tag, so it is opened again around "3". Then "</i>" ends that copy, and "4"
// sits directly in the body.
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

// Input that stops in the middle of something. A tag cut off before its ">" leaves no element, so
// "<p>a<b" gives just p("a"), while a cut-off comment or textarea keeps what was read. An
// unfinished "&am" stays as literal text.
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
  // The script row expects a bare body because a script that comes before any body content goes
  // into the head. The check after the loop looks at the whole document to show where its text
  // went.
  for (const Case& c : cases) EXPECT_EQ(BodyOnly(c.input), c.expected) << "input: " << c.input;
  // The unclosed script in head: the text stays in the script.
  EXPECT_EQ(Body("<script>never closed"),
            "#document(html(head(script(\"never closed\")), body))");
}

// The tree construction rules that plain pages meet most: tables and what
// strays into them, misnested formatting, template, select, frames.
TEST(HtmlTree, InsertionModes) {
  // In the first row both "a" and "b" are stray text inside the table. Each is moved in front of
  // it, where they meet and merge into the single text "ab". White space alone is not moved, as
  // the row with spaces between the table tags shows.
  const Case cases[] = {
      // Foster parenting: text and elements in a table go before it.
      {"<table><tr>a<td>1</td>b</tr></table>", "body(\"ab\", table(tbody(tr(td(\"1\")))))"},
      {"<table><b>x</b><tr><td>1</table>", "body(b(\"x\"), table(tbody(tr(td(\"1\")))))"},
      {"<table> <tr> <td>1</td> </tr> </table>", "body(table(\" \", tbody(tr(\" \", td(\"1\"), \" \"), \" \")))"},
      {"<table><input type=hidden><input></table>", "body(input, table(input(@type=hidden)))"},
      {"<table><tr><td>a</td><td>b<table><tr><td>c</table>d</table>",
       "body(table(tbody(tr(td(\"a\"), td(\"b\", table(tbody(tr(td(\"c\")))), \"d\")))))"},
      {"<table><caption>c<td>x</table>", "body(table(caption(\"c\"), tbody(tr(td(\"x\")))))"},
      {"<table><colgroup><col span=2></colgroup><thead><tr><th>h</table>",
       "body(table(colgroup(col(@span=2)), thead(tr(th(\"h\")))))"},
      {"<table><td>1</table><p>after", "body(table(tbody(tr(td(\"1\")))), p(\"after\"))"},
      // The adoption agency: formatting closed across blocks.
      {"<a href=x>1<div>2</a>3</div>", "body(a(@href=x, \"1\"), div(a(@href=x, \"2\"), \"3\"))"},
      {"<b>1<p>2</b>3</p>", "body(b(\"1\"), p(b(\"2\"), \"3\"))"},
      {"<i><b><div>x</i>y", "body(i(b), b(div(i(\"x\"), \"y\")))"},
      {"<p><b class=x><b class=x><b class=x><b class=x>x</p><p>y",
       "body(p(b(@class=x, b(@class=x, b(@class=x, b(@class=x, \"x\"))))), "
       "p(b(@class=x, b(@class=x, b(@class=x, \"y\")))))"},
      // Templates keep their content as children, in head or body.
      {"<body><template><tr><td>x</td></tr></template>", "body(template(tr(td(\"x\"))))"},
      {"<table><template><p>x</template></table>", "body(table(template(p(\"x\"))))"},
      // select: options, groups, separators; an input or a select ends it.
      {"<select><option>a<optgroup><option>b<hr><option>c</select>",
       "body(select(option(\"a\"), optgroup(option(\"b\")), hr, option(\"c\")))"},
      {"<select><div>d</div><input>x", "body(select(div(\"d\")), input, \"x\")"},
      {"<select><select>y", "body(select, \"y\")"},
      // Lists, headings, paragraphs, buttons, forms.
      {"<ul><li>a<div><li>b</div></ul>", "body(ul(li(\"a\", div), li(\"b\")))"},
      {"<p>a<table><tr><td>b</table>", "body(p(\"a\", table(tbody(tr(td(\"b\"))))))"},
      {"<form><form><input></form></form>x", "body(form(input), \"x\")"},
      {"<nobr>a<nobr>b", "body(nobr(\"a\"), nobr(\"b\"))"},
      {"<ruby>a<rb>b<rt>c<rp>d</ruby>", "body(ruby(\"a\", rb(\"b\"), rt(\"c\"), rp(\"d\")))"},
  };
  // These rows have no doctype, so they parse in quirks mode. That is why "<p>a<table>" is
  // expected to keep the table inside the p here.
  for (const Case& c : cases) EXPECT_EQ(BodyOnly(c.input), c.expected) << "input: " << c.input;
  // A NUL is dropped from the body's text.
  EXPECT_EQ(BodyOnly(std::string("a\0b", 3)), "body(\"ab\")");
  // Frames take the body's place; text between them is only its white space.
  EXPECT_EQ(Body("<frameset><frame src=a> x <frame src=b></frameset>"),
            "#document(html(head, frameset(frame(@src=a), \"  \", frame(@src=b))))");
  // Comments after the end go where the standard puts them.
  EXPECT_EQ(Body("x</body><!--a--></html><!--b-->"),
            "#document(html(head, body(\"x\"), <!--a-->), <!--b-->)");
}

// Element names with their namespace: "svg:rect" for SVG, "math:mi" for
// MathML, the HTML ones bare; in document order.
std::string Names(const Node& root) {
  std::string out;
  // ForEachNode takes a mutable node, hence the cast. The callback just reads, so the const
  // promise of Names holds. It returns true for text and comments too, so that the walk goes on
  // past them.
  ForEachNode(const_cast<Node&>(root), [&](Node& n) {
    if (!n.IsElement()) return true;
    // A space goes before each name but the first, so the result has none at either end and
    // compares exactly with the table.
    if (!out.empty()) out += ' ';
    if (n.ns == Namespace::Svg) out += "svg:";
    if (n.ns == Namespace::MathMl) out += "math:";
    out += n.name;
    return true;
  });
  return out;
}

// Compares element names and namespaces, leaving text and attributes out, since the point is which
// side of the HTML/SVG/MathML border each element falls on. For example, a plain font stays an SVG
// element, but one with a color attribute closes the svg and becomes an HTML font beside it.
TEST(HtmlTree, ForeignContent) {
  struct ForeignCase {
    const char* input;
    const char* names;  // below body
  };
  const ForeignCase cases[] = {
      {"<svg><rect/><foreignObject><div>x</div></foreignObject></svg>",
       "body svg:svg svg:rect svg:foreignObject div"},
      {"<svg><clippath><lineargradient/></clippath></svg>", "body svg:svg svg:clipPath svg:linearGradient"},
      {"<math><mi>x</mi><mtext><b>y</b></mtext></math>", "body math:math math:mi math:mtext b"},
      {"<math><annotation-xml encoding=text/html><p>x</p></annotation-xml></math>",
       "body math:math math:annotation-xml p"},
      {"<math><annotation-xml><svg><p>x", "body math:math math:annotation-xml svg:svg p"},
      // HTML that cannot be inside SVG closes it.
      {"<svg><g><p>x</p></svg>", "body svg:svg svg:g p"},
      {"<svg><font>y</font><font color=red>x</font></svg>", "body svg:svg svg:font font"},
      {"<svg><title><b>t</b></title></svg>", "body svg:svg svg:title b"},
      {"<svg></g><a></a></svg><a>", "body svg:svg svg:a a"},
  };
  for (const auto& c : cases) {
    auto doc = ParseHtml(c.input);
    // The walk starts at body itself, so each expected string begins with "body" and html and head
    // do not appear.
    Node* body = FindFirstElement(*doc, "body");
    // An ASSERT rather than an EXPECT: the next line dereferences body, so a missing one must end
    // the test here.
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(Names(*body), c.names) << "input: " << c.input;
  }
  // Case-adjusted attributes; foreign ones keep their prefix.
  auto doc = ParseHtml("<svg viewbox='0 0 1 1' xlink:href=#a><use XLINK:HREF=#b /></svg>"
                       "<math definitionurl=u></math>");
  Node* svg = FindFirstElement(*doc, "svg");
  ASSERT_NE(svg, nullptr);
  // The tokenizer lowercases attribute names, and the tree builder then restores the mixed case
  // that SVG defines, so "viewbox" is dumped as viewBox. "XLINK:HREF" ends up the same as
  // "xlink:href".
  EXPECT_EQ(DumpTree(*svg), "svg(@viewBox=0 0 1 1, @xlink:href=#a, use(@xlink:href=#b))");
  EXPECT_EQ(DumpTree(*FindFirstElement(*doc, "math")), "math(@definitionURL=u)");
  // CDATA sections are text in foreign content, comments in HTML.
  EXPECT_EQ(BodyOnly("<svg><![CDATA[a<b]]></svg><![CDATA[c]]>"), "body(svg(\"a<b\"), <!--[CDATA[c]]-->)");
  // A NUL in foreign content is U+FFFD.
  EXPECT_EQ(BodyOnly(std::string("<svg>a\0b</svg>", 14)), "body(svg(\"a\xEF\xBF\xBD" "b\"))");
}

TEST(HtmlTree, QuirksModeFromTheDoctype) {
  struct QuirksCase {
    const char* input;
    QuirksMode mode;
  };
  const QuirksCase cases[] = {
      {"<!DOCTYPE html>", QuirksMode::NoQuirks},
      {"<!doctype HTML SYSTEM \"about:legacy-compat\">", QuirksMode::NoQuirks},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">",
       QuirksMode::NoQuirks},
      {"", QuirksMode::Quirks},
      {"<p>no doctype", QuirksMode::Quirks},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">", QuirksMode::Quirks},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"http://www.w3.org/TR/html4/loose.dtd\">",
       QuirksMode::LimitedQuirks},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
       "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">",
       QuirksMode::LimitedQuirks},
      {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">", QuirksMode::Quirks},
      {"<!DOCTYPE html PUBLIC \"-//ietf//dtd html//\">", QuirksMode::Quirks},
      {"<!DOCTYPE svg>", QuirksMode::Quirks},
      {"<!DOCTYPE html PUBLIC>", QuirksMode::Quirks},
      {"<!-- x --><!DOCTYPE html>", QuirksMode::NoQuirks},
  };
  // The temporary document lives until the end of the full expression, so its mode can be read
  // without keeping the tree.
  for (const auto& c : cases) EXPECT_EQ(ParseHtml(c.input)->quirksMode, c.mode) << "input: " << c.input;
  // The identifiers stay on the doctype node; quirks also change how tables close paragraphs.
  auto doc = ParseHtml("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"s\">");
  // Makes sure that the first child is the doctype before its attributes are looked up and
  // dereferenced below.
  ASSERT_EQ(doc->children[0]->type, Node::Type::Doctype);
  EXPECT_EQ(*doc->children[0]->Attribute("publicId"), "-//W3C//DTD HTML 4.01//EN");
  EXPECT_EQ(*doc->children[0]->Attribute("systemId"), "s");
  // With a no-quirks doctype the table ends the open p and becomes its sibling. The next check has
  // no doctype, so the page is in quirks mode and the same markup leaves the table inside the p.
  EXPECT_EQ(BodyOnly("<!DOCTYPE html><p><table></table>"), "body(p, table)");
  EXPECT_EQ(BodyOnly("<p><table></table>"), "body(p(table))");
}

// The second argument of ParseHtml says whether scripting is on. Left out, it counts as on, and
// noscript holds its markup as one unparsed text. With false the same markup becomes real
// elements.
TEST(HtmlTree, ScriptingDecidesWhatNoscriptHolds) {
  EXPECT_EQ(BodyOnly("<body><noscript><p>x</p></noscript>"), "body(noscript(\"<p>x</p>\"))");
  auto off = ParseHtml("<body><noscript><p>x</p></noscript>", false);
  EXPECT_EQ(DumpTree(*FindFirstElement(*off, "body")), "body(noscript(p(\"x\")))");
  // Inside the head, a noscript parsed without scripting accepts a link but not a p. The p
  // therefore ends both noscript and head and starts the body, where it is found in the expected
  // dump.
  auto head = ParseHtml("<head><noscript><link rel=a><p>x", false);
  EXPECT_EQ(DumpTree(*head), "#document(html(head(noscript(link(@rel=a))), body(p(\"x\"))))");
}

// The input makes the builder move nodes around: "x" is taken out of the table, "</b>" is closed
// across a p, and the li elements end each other. Each move has to update the child list and the
// back pointer together, and this walk compares the two for the whole tree.
TEST(HtmlTree, ParentLinksAreConsistent) {
  auto doc = ParseHtml("<table>x<tr><td><b>1<p>2</b>3</table><ul><li>a<li>b</ul>");
  ForEachNode(*doc, [&](Node& n) {
    for (auto& c : n.children) EXPECT_EQ(c->parent, &n);
    return true;
  });
}

// Pulls tokens one at a time, in source order. Each Next continues where the previous one stopped,
// so the checks below cannot be reordered.
TEST(HtmlTokenizer, Tokens) {
  HtmlTokenizer t("<a B='1' b=2/>x&amp;y</a><!--c--><!DOCTYPE html>");
  HtmlToken tok = t.Next();
  ASSERT_EQ(tok.kind, HtmlToken::Kind::StartTag);
  EXPECT_EQ(tok.name, "a");
  // "B" and "b" are the same name after lowercasing, and a repeated attribute is dropped in favour
  // of the first. That leaves one attribute with the value 1, not "2/".
  ASSERT_EQ(tok.attributes.size(), 1u);
  EXPECT_EQ(tok.attributes[0].first, "b");
  EXPECT_EQ(tok.attributes[0].second, "1");
  EXPECT_FALSE(tok.selfClosing);  // "2/" is the unquoted value
  tok = t.Next();
  EXPECT_EQ(tok.kind, HtmlToken::Kind::Character);
  // The reference is decoded inside the run of text, so "x&amp;y" arrives as one token and not as
  // three.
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
  // Asking again after the end is allowed and gives EndOfFile once more, so a caller needs no flag
  // of its own.
  EXPECT_EQ(t.Next().kind, HtmlToken::Kind::EndOfFile);

  // The counterpart to the "2/" case above: with no attribute value in front of it, the slash does
  // mark the tag as self-closing.
  HtmlTokenizer s("<br/>");
  tok = s.Next();
  EXPECT_TRUE(tok.selfClosing);
}

// The tokens of an input as one line: <a b=1/> "text" </a> <!--c-->
// <!DOCTYPE name "public" "system" quirks>.
std::string Tokens(std::string_view input, HtmlTokenizer::TextMode mode = HtmlTokenizer::TextMode::Data,
                   std::string_view lastStartTag = {}, bool cdata = false) {
  // The mode, the last start tag and the CDATA switch must all be set before the first Next, since
  // they decide how the very first characters are read.
  HtmlTokenizer t(input);
  t.SetTextMode(mode);
  // An empty name leaves the tokenizer without a last start tag, so no end tag can match it. That
  // is what the row with "</title>" in RcData and an empty name relies on: the tag comes out as
  // text.
  if (!lastStartTag.empty()) t.SetLastStartTag(lastStartTag);
  t.SetCdataAllowed(cdata);
  std::string out;
  for (HtmlToken tok = t.Next(); tok.kind != HtmlToken::Kind::EndOfFile; tok = t.Next()) {
    if (!out.empty()) out += ' ';
    switch (tok.kind) {
      case HtmlToken::Kind::StartTag:
      case HtmlToken::Kind::EndTag:
        out += tok.kind == HtmlToken::Kind::StartTag ? "<" : "</";
        out += tok.name;
        // An attribute without a value prints like one with an empty value, so "w" becomes "w=".
        // Values are written without quotes or escaping, so the expected strings hold them as
        // decoded.
        for (const auto& [name, value] : tok.attributes) out += " " + name + "=" + value;
        out += tok.selfClosing ? "/>" : ">";
        break;
      case HtmlToken::Kind::Character:
        out += "\"" + tok.data + "\"";
        break;
      case HtmlToken::Kind::Comment:
        out += "<!--" + tok.data + "-->";
        break;
      case HtmlToken::Kind::Doctype:
        out += "<!DOCTYPE " + tok.name;
        // The identifiers are optional values, printed when present. An absent one is thus told
        // apart from an empty one, and the quote style shows which is which: double for public,
        // single for system.
        if (tok.publicId) out += " \"" + *tok.publicId + "\"";
        if (tok.systemId) out += " '" + *tok.systemId + "'";
        if (tok.forceQuirks) out += " quirks";
        out += ">";
        break;
      default:
        break;
    }
  }
  return out;
}

// Feeds the tokenizer alone, so the mode a tree builder would choose is given by hand. In
// "<!--<script></script>--></script>" the inner "<script>" starts double escaping, the first
// "</script>" merely ends that, "-->" ends the escape, and the last "</script>" is the one that
// becomes an end tag.
TEST(HtmlTokenizer, States) {
  using Mode = HtmlTokenizer::TextMode;
  using namespace std::string_literals;  // "..."s keeps a NUL inside
  struct TokenCase {
    // A std::string, unlike the tables above, so that rows written with the s suffix can carry a
    // NUL in the input and in the expected text.
    std::string input;
    Mode mode;
    const char* lastStartTag;
    std::string expected;
  };
  const TokenCase cases[] = {
      // Tags and attributes.
      {"<a x='1' y=\"2\" z=3 w>", Mode::Data, "", "<a x=1 y=2 z=3 w=>"},
      {"<A X=1 x=2 =y>", Mode::Data, "", "<a x=1 =y=>"},
      {"</a b=1/>", Mode::Data, "", "</a>"},
      {"<a\0b c\0=\0>"s, Mode::Data, "", "<a\xEF\xBF\xBD" "b c\xEF\xBF\xBD=\xEF\xBF\xBD>"},
      {"<a b='x", Mode::Data, "", ""},
      {"a\0b"s, Mode::Data, "", "\"a\0b\""s},
      // Character references, named (with and without ';', two code points) and numeric.
      {"&notin; &notit; &amp &ampx &NotNestedGreaterGreater; &acE;", Mode::Data, "",
       "\"\xE2\x88\x89 \xC2\xACit; & &x \xE2\xAA\xA2\xCC\xB8 \xE2\x88\xBE\xCC\xB3\""},
      {"&#x80;&#0;&#xD800;&#x110000;&#65&#x41x&#", Mode::Data, "",
       "\"\xE2\x82\xAC\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "AAx&#\""},
      {"<a href='?a=1&copy=2&amp;c'>", Mode::Data, "", "<a href=?a=1&copy=2&c>"},
      // Comments.
      {"<!-- a -- b --!><!--><!---->", Mode::Data, "", "<!-- a -- b --> <!----> <!---->"},
      {"<!--<!-- x --><? y >", Mode::Data, "", "<!--<!-- x --> <!--? y -->"},
      {"</ x>", Mode::Data, "", "<!-- x-->"},
      // DOCTYPEs: identifiers and the quirks flag.
      {"<!DOCTYPE html>", Mode::Data, "", "<!DOCTYPE html>"},
      {"<!doctype HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" 'http://www.w3.org/TR/html4/strict.dtd'>", Mode::Data, "",
       "<!DOCTYPE html \"-//W3C//DTD HTML 4.01//EN\" 'http://www.w3.org/TR/html4/strict.dtd'>"},
      {"<!DOCTYPE html SYSTEM \"about:legacy-compat\">", Mode::Data, "", "<!DOCTYPE html 'about:legacy-compat'>"},
      {"<!DOCTYPE html PUBLIC>", Mode::Data, "", "<!DOCTYPE html quirks>"},
      {"<!DOCTYPE html bogus>", Mode::Data, "", "<!DOCTYPE html quirks>"},
      {"<!DOCTYPE html PUBLIC \"x", Mode::Data, "", "<!DOCTYPE html \"x\" quirks>"},
      {"<!DOCTYPE>", Mode::Data, "", "<!DOCTYPE  quirks>"},
      // RCDATA, RAWTEXT and PLAINTEXT end only at the appropriate end tag.
      {"a&amp;</x></title>", Mode::RcData, "title", "\"a&</x>\" </title>"},
      {"a&amp;</style >b", Mode::RawText, "style", "\"a&amp;\" </style> \"b\""},
      {"</title>", Mode::RcData, "", "\"</title>\""},
      {"a\0</plaintext>"s, Mode::PlainText, "", "\"a\xEF\xBF\xBD</plaintext>\""},
      // Script data: "<!--" escapes, and "<script>" inside them double-escapes.
      {"a<!--b</script>c", Mode::ScriptData, "script", "\"a<!--b\" </script> \"c\""},
      {"<!--<script></script>--></script>", Mode::ScriptData, "script", "\"<!--<script></script>-->\" </script>"},
      {"<!--<script>--></script>x", Mode::ScriptData, "script", "\"<!--<script>-->\" </script> \"x\""},
      {"<!--<script></script></script>", Mode::ScriptData, "script", "\"<!--<script></script>\" </script>"},
      // CDATA sections: in foreign content only (see CdataOnlyWhereAllowed).
      {"x]]y]]]>z", Mode::CdataSection, "", "\"x]]y]z\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Tokens(c.input, c.mode, c.lastStartTag), c.expected) << "input: " << c.input;
}

// Where CDATA is not allowed, the opening is read as a bogus comment, which ends at the first ">".
// Here that is the one inside "<b>", so "]]>" is left over as text. Where it is allowed,
// everything up to "]]>" is text.
TEST(HtmlTokenizer, CdataOnlyWhereAllowed) {
  EXPECT_EQ(Tokens("<![CDATA[<b>]]>"), "<!--[CDATA[<b--> \"]]>\"");
  EXPECT_EQ(Tokens("<![CDATA[<b>]]>", HtmlTokenizer::TextMode::Data, {}, true), "\"<b>\"");
}

// The second argument says whether the text is an attribute value. There a reference without ";"
// stays literal when "=" or a letter or digit follows, which keeps query strings such as
// "?a=1&copy=2" intact. "&copy x" is decoded, as a space follows. In ordinary text the same
// "&copy=1" is decoded.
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
  // The nodes come back detached, with no parent, ready for the caller to append to a tree.
  EXPECT_EQ(nodes[0]->parent, nullptr);
  EXPECT_EQ(DumpTree(*nodes[2]), "p(\"z\")");
  // The context element chooses how the text is read. Inside a textarea tags are plain characters
  // but references still count, so "<b>" stays and "&amp;" becomes "&".
  auto text = ParseHtmlFragment("<b>&amp;", "textarea");
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0]->text, "<b>&");
  // "</ul>" and "</div>" match nothing that the fragment itself has opened, so they are ignored.
  // The second li is still open when "c" arrives, and its text grows to "bc".
  auto li = ParseHtmlFragment("<li>a<li>b</ul></div>c", "ul");
  ASSERT_EQ(li.size(), 2u);
  EXPECT_EQ(DumpTree(*li[1]), "li(\"bc\")");
  EXPECT_TRUE(ParseHtmlFragment("", "div").empty());
  // The html and body tags leave no nodes of their own in a fragment, so the text is the one node
  // left.
  auto nohtml = ParseHtmlFragment("<html><body>x</body></html>", "div");
  ASSERT_EQ(nohtml.size(), 1u);
}

TEST(HtmlFragment, ContextsOfEveryKind) {
  struct FragmentCase {
    const char* input;
    const char* context;
    // Namespace of the context element. It matters together with the name, because it decides
    // whether an element like rect is created as SVG or as HTML.
    Namespace ns;
    const char* expected;  // the nodes' dumps, joined by " | "
  };
  const FragmentCase cases[] = {
      {"<td>a<td>b", "tr", Namespace::Html, "td(\"a\") | td(\"b\")"},
      {"<tr><td>x", "tbody", Namespace::Html, "tr(td(\"x\"))"},
      {"x<td>y", "table", Namespace::Html, "\"x\" | tbody(tr(td(\"y\")))"},
      {"<option>a<option>b", "select", Namespace::Html, "option(\"a\") | option(\"b\")"},
      {"<input><select>", "select", Namespace::Html, ""},
      {"<col><col>", "colgroup", Namespace::Html, "col | col"},
      {"<rect/><p>x", "svg", Namespace::Svg, "rect | p(\"x\")"},
      {"<mi/>", "math", Namespace::MathMl, "mi"},
      {"</title>x", "title", Namespace::Html, "\"</title>x\""},
      {"<b>x", "script", Namespace::Html, "\"<b>x\""},
      {"<p>x</p>", "template", Namespace::Html, "p(\"x\")"},
  };
  for (const auto& c : cases) {
    std::string out;
    for (const auto& node : ParseHtmlFragment(c.input, c.context, c.ns))
      out += (out.empty() ? "" : " | ") + DumpTree(*node);
    EXPECT_EQ(out, c.expected) << "input: " << c.input << " in " << c.context;
  }
  // The context element is not part of the result. The rect is checked for its namespace here
  // because the dump prints names without one.
  auto svg = ParseHtmlFragment("<rect/>", "svg", Namespace::Svg);
  ASSERT_EQ(svg.size(), 1u);
  EXPECT_EQ(svg[0]->ns, Namespace::Svg);
}

// The deepest element of a tree and its depth.
std::pair<Node*, size_t> Deepest(Node& root) {
  std::pair<Node*, size_t> deepest{&root, 0};
  ForEachNode(root, [&](Node& node) {
    size_t depth = NodeDepth(node);
    // Text and comments are skipped, as the caller needs an element it can append children to. The
    // strict ">" keeps the first element met among equally deep ones, and root itself with depth 0
    // if nothing lies deeper.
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
  // Three shapes: a plain chain of 600 div with text at its end, void elements that cannot hold
  // children of their own, and formatting elements that are closed across the chain and followed
  // by a script.
  const std::string markups[] = {nested + "x", "<br><br>", "<b><i>" + nested + "</i></b><script>s</script>"};
  for (const std::string& markup : markups) {
    auto doc = ParseHtml("<body>" + markup);
    // If each fragment were capped without regard to where it goes, 20 rounds of 600 div could add
    // up to 12000 levels.
    for (int round = 0; round < 20; ++round) {
      // Looked up anew in each round, since the previous one may have appended something deeper.
      Node* deepest = Deepest(*doc).first;
      // This overload takes the element itself instead of a name, which lets the parser see how
      // deep it already is. The loop variable is a non-const reference so that each node can be
      // moved into its new parent.
      for (auto& child : ParseHtmlFragment(markup, *deepest)) deepest->AppendChild(std::move(child));
    }
    // The message shows the first 40 characters, as two of the markups run to more than 3000.
    EXPECT_LE(Deepest(*doc).second, kMaxHtmlDepth + 1) << markup.substr(0, 40);
  }
  // Within the cap a fragment parses as it does at the top of a tree.
  auto doc = ParseHtml("<body><div id=d></div>");
  Node* div = FindElementById(*doc, "d");
  // "</p>" ends the paragraph while b is still open, so b is opened again for "c". This gives two
  // top-level nodes, each followed by ";" in the joined dump.
  auto nodes = ParseHtmlFragment("<p>a<b>b</p>c", *div);
  std::string dump;
  for (auto& node : nodes) dump += DumpTree(*node) + ";";
  EXPECT_EQ(dump, "p(\"a\", b(\"b\"));b(\"c\");");
}

// Escaping depends on the place: a double quote is written as "&quot;" inside an attribute, text
// escapes "&", "<", ">" and the no-break space, and script content is written as it is. The html,
// head and body tags appear although the source has none, because the tree has those elements.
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
  // A fragment is written as its children.
  auto fragment = MakeFragment();
  // AppendChild returns the node it has added, so the chained call puts "<" inside the i. The next
  // line goes back to the fragment, which makes "&" a sibling of the i.
  fragment->AppendChild(MakeElement("i"))->AppendChild(MakeText("<"));
  fragment->AppendChild(MakeText("&"));
  EXPECT_EQ(OuterHtml(*fragment), "<i>&lt;</i>&amp;");
  EXPECT_EQ(DumpTree(*fragment), "#document-fragment(i(\"<\"), \"&\")");
}

// Deep nesting, huge and truncated input: bounded, run under the sanitizers.
TEST(HtmlStress, DeepNestingIsCapped) {
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "<div>";
  deep += "x";
  auto doc = ParseHtml(deep);
  size_t maxDepth = 0;
  // Walks with a stack of its own instead of recursion, so that the check itself does not depend
  // on how deep the tree is. Each entry pairs a node with its depth, counting the document as 0.
  std::vector<std::pair<const Node*, size_t>> stack{{doc.get(), 0}};
  while (!stack.empty()) {
    // Copies the pair before pop_back destroys it. A reference would dangle, and emplace_back
    // below may move the storage as well.
    auto [n, d] = stack.back();
    stack.pop_back();
    maxDepth = std::max(maxDepth, d);
    for (auto& c : n->children) stack.emplace_back(c.get(), d + 1);
  }
  // The cap is compared with a margin of two levels, as this count starts from the document.
  EXPECT_LE(maxDepth, kMaxHtmlDepth + 2);
  // Reaching the cap must not lose content: the "x" after 5000 open tags still has to be somewhere
  // in the tree.
  EXPECT_NE(doc->children.back()->TextContent().find('x'), std::string::npos);
  std::string out = OuterHtml(*doc);
  EXPECT_GT(out.size(), 1000u);
  EXPECT_FALSE(DumpTree(*doc).empty());
}

// Nothing is ever closed, apart from the p, so open elements and pending formatting pile up over
// 400 rounds. The number in each id and href makes every b and a differ from the earlier ones.
// Identical ones are limited to three when formatting is reopened, as the "class=x" row in
// InsertionModes shows.
TEST(HtmlStress, FormattingAndTablesStorm) {
  std::string s;
  for (int i = 0; i < 400; ++i) {
    s += "<p><b id=" + std::to_string(i) + "><i>x</p><table><tr><td><a href=" + std::to_string(i) +
         "><li><select><option>";
  }
  auto doc = ParseHtml(s);
  EXPECT_EQ(doc->children.size(), 1u);
  std::string mixed;
  // Nine formatting tags, 1000 times over, none closed and none with attributes: 9000 start tags
  // that test the limits on identical elements and on depth together.
  for (int i = 0; i < 1000; ++i) mixed += "<b><i><u><s><em><strong><font><nobr><a>";
  doc = ParseHtml(mixed);
  EXPECT_FALSE(OuterHtml(*doc).empty());
}

// Found by fuzzing, run under the sanitizers: the option is inside the
// selectedcontent that a copy of it replaces, and stays open meanwhile.
TEST(HtmlStress, OptionInsideItsSelectedContent) {
  // "</button>" does not match the open gbutton, so both options are placed inside
  // selectedcontent. Each copy then replaces the children among which the option itself sits, and
  // what remains at the end is the text of the last option.
  EXPECT_EQ(BodyOnly("<select><gbutton><selectedcontent></button><option>X<option>Y"),
            "body(select(gbutton(selectedcontent(\"Y\"))))");
}

// Cutting the page at each byte stops the parser inside a doctype, a quoted value, a reference, a
// script, a comment and a table in turn, without a row for each.
TEST(HtmlStress, EveryPrefixParses) {
  const std::string page =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>T &amp; t</title>"
      "<style>p{color:red}</style><script>var a = '<b>';</script></head>"
      "<body class=x><p id='a'>Hello &copy; <b>bold <i>it</b> x</i><!-- c -->"
      "<table><tr><td>1<td>2</table><textarea>t</textarea><ul><li>a<li>b</ul>"
      "<form action=/q><input name=q value=\"&quot;\"><button>Go</button></form></body></html>";
  // Runs from 0, the empty input, to page.size() inclusive, the uncut page. The prefix is a view
  // into page, so nothing is copied and page has to stay alive during the parse.
  for (size_t n = 0; n <= page.size(); ++n) {
    auto doc = ParseHtml(std::string_view(page).substr(0, n));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->type, Node::Type::Document);
  }
}

}  // namespace
}  // namespace standin
