// The html5lib suites: tree construction (.dat files, each test a document or
// a fragment and the tree it must give) and the tokenizer (.test files in
// JSON, each test an input, the states to start in and the tokens it must
// give). Parse errors are not counted, only the trees and tokens.
#include <algorithm>
#include <cstdio>
#include <map>

#include "html_parser.h"
#include "html_tokenizer.h"
#include "json.h"
#include "suites.h"

namespace conformance {
namespace {

using standin::HtmlToken;
using standin::HtmlTokenizer;
using standin::Node;

// Prints a failing case: what went in, what was expected, what came out.
void Report(const std::string& where, const std::string& input, const std::string& expected,
            const std::string& actual) {
  std::printf("FAIL %s\n--- input\n%s\n--- expected\n%s\n--- actual\n%s\n\n", where.c_str(), input.c_str(),
              expected.c_str(), actual.c_str());
}

// --- Tree construction ------------------------------------------------------

struct TreeTest {
  // Counted from 1, the line of the test's #data heading, so a printed failure can be found in its
  // .dat file.
  int line = 0;
  std::string data;
  std::string expected;
  bool fragment = false;
  // Used only when fragment is set: the element the data is parsed inside, with "svg " or "math "
  // in front for a foreign one.
  std::string context;  // "td", "svg path", "math mi"
  // Either means the test carries neither mark; Parse then runs it with scripting disabled, the
  // same as Off.
  enum class Scripting { Either, On, Off } scripting = Scripting::Either;
};

// Splits the text into lines, then gathers the lines under each heading into sections until the
// next test's #data heading, where finish() turns them into a TreeTest. A line that reads like a
// heading is taken as content where the current section cannot end with it, because both the input
// and the tree text may hold such lines.
std::vector<TreeTest> ParseDat(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The <= lets text that ends in a newline yield one last empty line: "a\n" gives "a" and "". The
  // extra line does no harm, since finish() drops blank lines at the end of the tree.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::vector<TreeTest> tests;
  // Keyed by heading. That a key is present matters by itself: the #script-on, #script-off and
  // #document-fragment checks ask only whether the heading was seen.
  std::map<std::string, std::vector<std::string>> sections;
  std::string section;
  int testLine = 0;
  // Puts newlines between the lines only, so #data holding the single line "<p>" gives "<p>" with
  // no newline after it.
  auto join = [](const std::vector<std::string>& part) {
    std::string out;
    for (size_t i = 0; i < part.size(); ++i) out += (i ? "\n" : "") + part[i];
    return out;
  };
  // Builds the test from the gathered sections and empties them for the next one. With nothing
  // gathered it does nothing, which covers the call made at the first #data of a file.
  auto finish = [&]() {
    if (sections.empty()) return;
    TreeTest test;
    test.line = testLine;
    test.data = join(sections["#data"]);
    // A copy whose trailing blank lines are dropped: the blank line that separates two tests lands
    // in #document, and the dump it is compared with never ends in a newline.
    std::vector<std::string> document = sections["#document"];
    while (!document.empty() && document.back().empty()) document.pop_back();
    test.expected = join(document);
    if (sections.count("#document-fragment")) {
      test.fragment = true;
      test.context = sections["#document-fragment"].empty() ? "" : sections["#document-fragment"][0];
    }
    if (sections.count("#script-on")) test.scripting = TreeTest::Scripting::On;
    if (sections.count("#script-off")) test.scripting = TreeTest::Scripting::Off;
    tests.push_back(std::move(test));
    sections.clear();
  };
  static const char* const kHeadings[] = {"#data", "#errors", "#new-errors", "#document-fragment",
                                          "#script-on", "#script-off", "#document"};
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    bool heading = std::find(std::begin(kHeadings), std::end(kHeadings), line) != std::end(kHeadings);
    // Only #data starts a test, and only after a blank line (or at the top).
    if (heading && line == "#data" && (i == 0 || lines[i - 1].empty())) {
      // Must run before testLine is set, since the finished test still needs the line number of
      // its own heading.
      finish();
      testLine = int(i + 1);
    } else if (heading && section == "#data" && line != "#errors") {
      // Inside #data only #errors ends the section, so input that contains a line such as
      // "#document" stays whole.
      heading = false;  // data that looks like a heading
    }
    // Inside #document only #data counts as a heading; a line of a multi-line text node that reads
    // "#errors" is kept as part of the tree.
    if (heading && (section != "#document" || line == "#data")) {
      section = line;
      // Creates the entry even if no line follows, which is how a bare mark such as #script-on is
      // later found by count().
      sections[section];
      continue;
    }
    // Lines before the first heading belong to no test and are dropped.
    if (!section.empty()) sections[section].push_back(line);
  }
  // No further #data heading follows the last test, so it is closed here.
  finish();
  return tests;
}

// Declared ahead because DumpNode and DumpChildren call each other to walk down the tree.
void DumpNode(std::string& out, const Node& node, int depth);

void Indent(std::string& out, int depth) {
  // Each level adds two spaces after the bar, so depth 2 gives "| " and four more spaces.
  out += "| ";
  out.append(size_t(depth) * 2, ' ');
}

void DumpChildren(std::string& out, const Node& node, int depth) {
  for (const auto& child : node.children) DumpNode(out, *child, depth);
}

// The attribute's name as the dump writes it: the foreign attributes of SVG
// and MathML elements with their namespace ("xlink href"), others as they are.
std::string AttributeName(const Node& element, const std::string& name) {
  if (element.ns == standin::Namespace::Html) return name;
  static const char* const kForeign[] = {"xlink:actuate", "xlink:arcrole", "xlink:href", "xlink:role", "xlink:show",
                                         "xlink:title", "xlink:type", "xml:lang", "xml:space", "xmlns:xlink"};
  // Only the listed names are split at the colon; any other name with a colon on a foreign element
  // keeps it.
  for (const char* foreign : kForeign)
    if (name == foreign) {
      std::string out = name;
      out[out.find(':')] = ' ';
      return out;
    }
  // On a foreign element a plain xmlns attribute is itself in the XMLNS namespace, so it is
  // written with that prefix as well.
  return name == "xmlns" ? "xmlns xmlns" : name;
}

void DumpNode(std::string& out, const Node& node, int depth) {
  // The newline goes before every node but the first, so the finished dump has none at its end and
  // can be compared with the joined lines of #document as it is.
  if (!out.empty()) out += '\n';
  Indent(out, depth);
  switch (node.type) {
    case Node::Type::Document:
    case Node::Type::Fragment:
      break;
    case Node::Type::Doctype: {
      const std::string* publicId = node.Attribute("publicId");
      const std::string* systemId = node.Attribute("systemId");
      out += "<!DOCTYPE " + node.name;
      // If either identifier is non-empty both are written, a missing one as "": a system
      // identifier alone gives <!DOCTYPE html "" "about:legacy-compat">. If both are missing or
      // empty, only the name appears.
      if ((publicId && !publicId->empty()) || (systemId && !systemId->empty()))
        out += " \"" + (publicId ? *publicId : "") + "\" \"" + (systemId ? *systemId : "") + "\"";
      out += ">";
      break;
    }
    case Node::Type::Comment:
      out += "<!-- " + node.text + " -->";
      break;
    case Node::Type::Text:
      out += "\"" + node.text + "\"";
      break;
    case Node::Type::Element: {
      const char* prefix = node.ns == standin::Namespace::Svg      ? "svg "
                           : node.ns == standin::Namespace::MathMl ? "math "
                                                                   : "";
      out += std::string("<") + prefix + node.name + ">";
      std::vector<std::pair<std::string, std::string>> attributes;
      for (const auto& [name, value] : node.attributes) attributes.emplace_back(AttributeName(node, name), value);
      // Sorted by the name as printed, after the foreign names were rewritten, so the order in the
      // source does not matter to the comparison.
      std::sort(attributes.begin(), attributes.end());
      for (const auto& [name, value] : attributes) {
        out += '\n';
        Indent(out, depth + 1);
        out += name + "=\"" + value + "\"";
      }
      // A template's contents are its children; the dump shows them as "content".
      if (node.ns == standin::Namespace::Html && node.name == "template") {
        // The "content" line takes a level of its own: for a template at depth 1 it stands at
        // depth 2 and the children at depth 3.
        out += '\n';
        Indent(out, depth + 1);
        out += "content";
        DumpChildren(out, node, depth + 2);
      } else {
        DumpChildren(out, node, depth + 1);
      }
      break;
    }
  }
}

// The html5lib dump of what the parser makes of a test: with scripting
// enabled for #script-on tests, disabled for the others.
std::string Parse(const TreeTest& test) {
  std::string out;
  const bool scripting = test.scripting == TreeTest::Scripting::On;
  if (!test.fragment) {
    // The document node itself has no line in the dump, so its children start at depth 0.
    auto document = standin::ParseHtml(test.data, scripting);
    DumpChildren(out, *document, 0);
    return out;
  }
  std::string context = test.context;
  standin::Namespace ns = standin::Namespace::Html;
  if (context.rfind("svg ", 0) == 0) ns = standin::Namespace::Svg;
  if (context.rfind("math ", 0) == 0) ns = standin::Namespace::MathMl;
  // Leaves the bare element name once the prefix has chosen the namespace: "svg path" becomes
  // "path" in Svg, while "td" stays as it is in Html.
  if (ns != standin::Namespace::Html) context = context.substr(context.find(' ') + 1);
  for (const auto& node : standin::ParseHtmlFragment(test.data, context, ns, scripting)) DumpNode(out, *node, 0);
  return out;
}

// --- Tokenizer --------------------------------------------------------------

// "\uHHHH" escapes of doubly escaped tests turned into the characters.
std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Six characters must be left for an escape, hence i + 5. A shorter or malformed one is copied
    // through unchanged, starting with its backslash.
    if (text[i] == '\\' && i + 5 < text.size() && text[i + 1] == 'u') {
      unsigned value = 0;
      bool ok = true;
      for (size_t k = i + 2; k < i + 6 && ok; ++k) {
        int digit = HexDigit(text[k]);
        ok = digit >= 0;
        // After a bad digit the value is meaningless, but ok is false by then, so it is not used.
        value = value * 16 + unsigned(digit);
      }
      if (ok) {
        AppendCodePoint(out, value);
        i += 5;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// One token as a line of text, the same for expected and actual tokens.
std::string TokenLine(const std::string& kind, const std::vector<std::string>& parts) {
  // For example, kind EndTag with the one part "p" in quotes gives: EndTag | "p".
  std::string out = kind;
  for (const std::string& part : parts) out += " | " + part;
  return out;
}

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

// The expected tokens of a test, one line each, adjacent characters joined.
std::string ExpectedTokens(const Json& output, bool doubleEscaped) {
  // ActualTokens must build its lines in exactly this form, since the two results are compared as
  // plain strings; a change to one format needs the same change in the other.
  std::vector<std::string> lines;
  std::string text;
  bool inText = false;
  auto str = [&](const Json& value) {
    // The bare word null stands for a missing value. Real strings are quoted, so a doctype whose
    // name is the text "null" still looks different.
    if (value.IsNull()) return std::string("null");
    return Quote(doubleEscaped ? Unescape(value.string) : value.string);
  };
  // Ends a run of characters as one line. The flag, not the length of the text, decides, so a
  // Character token with empty data still gives a line.
  auto flushText = [&]() {
    if (inText) lines.push_back(TokenLine("Character", {Quote(text)}));
    inText = false;
    text.clear();
  };
  for (const Json& token : output.array) {
    // Entries of the output that are not arrays describe no token and are passed over.
    if (token.type != Json::Type::Array || token.array.empty()) continue;
    const std::string& kind = token.array[0].string;
    const auto& a = token.array;
    if (kind == "Character") {
      // Runs are joined on both sides, because how the tokenizer splits text into Character tokens
      // is not under test.
      text += doubleEscaped ? Unescape(a[1].string) : a[1].string;
      inText = true;
      continue;
    }
    flushText();
    if (kind == "DOCTYPE") {
      // The last field is the correctness flag, true for a doctype that does not force quirks
      // mode; the actual side inverts forceQuirks to match it.
      lines.push_back(TokenLine(kind, {str(a[1]), str(a[2]), str(a[3]), a[4].boolean ? "true" : "false"}));
    } else if (kind == "StartTag") {
      std::vector<std::pair<std::string, std::string>> attributes;
      for (const JsonMember& member : a[2].object)
        attributes.emplace_back(doubleEscaped ? Unescape(member.name) : member.name, str(member.value));
      // Attributes are compared as a set sorted by name, not in source order.
      std::sort(attributes.begin(), attributes.end());
      std::string list;
      for (const auto& [name, value] : attributes) list += name + "=" + value + " ";
      // The fourth element is there only in some tests; without it the tag is expected not to be
      // self-closing.
      bool selfClosing = a.size() > 3 && a[3].boolean;
      lines.push_back(TokenLine(kind, {str(a[1]), "{" + list + "}", selfClosing ? "true" : "false"}));
    } else if (kind == "EndTag") {
      lines.push_back(TokenLine(kind, {str(a[1])}));
    } else if (kind == "Comment") {
      lines.push_back(TokenLine(kind, {str(a[1])}));
    }
  }
  flushText();
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

// Puts a fresh tokenizer into the state a test names, and must run before the first Next().
// Returns false for a name outside the table, with the tokenizer left untouched.
bool StartState(HtmlTokenizer& tokenizer, const std::string& state, const std::string& lastStartTag) {
  using Mode = HtmlTokenizer::TextMode;
  struct Row {
    const char* name;
    Mode mode;
  };
  static const Row kStates[] = {
      {"Data state", Mode::Data},           {"PLAINTEXT state", Mode::PlainText},
      {"RCDATA state", Mode::RcData},       {"RAWTEXT state", Mode::RawText},
      {"Script data state", Mode::ScriptData}, {"CDATA section state", Mode::CdataSection},
  };
  for (const Row& row : kStates)
    if (state == row.name) {
      tokenizer.SetTextMode(row.mode);
      // In RCDATA, RAWTEXT and script data an end tag is recognised only if it matches the last
      // start tag; these tests begin in the middle of such text, so the name has to be handed in.
      tokenizer.SetLastStartTag(lastStartTag);
      return true;
    }
  return false;
}

// Runs the tokenizer to the end of the input and writes its tokens in the format of
// ExpectedTokens.
std::string ActualTokens(const std::string& input, const std::string& state, const std::string& lastStartTag) {
  HtmlTokenizer tokenizer(input);
  // This text can equal no expected result, whose lines all begin with a token kind, so an unknown
  // state counts as a failed run.
  if (!StartState(tokenizer, state, lastStartTag)) return "(state not supported)\n";
  std::vector<std::string> lines;
  std::string text;
  bool inText = false;
  auto flushText = [&]() {
    if (inText) lines.push_back(TokenLine("Character", {Quote(text)}));
    inText = false;
    text.clear();
  };
  // The limit ends the run even if the tokenizer keeps producing tokens without reaching the end
  // of the file; what was gathered up to then is compared.
  for (int guard = 0; guard < 100000; ++guard) {
    HtmlToken token = tokenizer.Next();
    if (token.kind == HtmlToken::Kind::EndOfFile) break;
    if (token.kind == HtmlToken::Kind::Character) {
      text += token.data;
      inText = true;
      continue;
    }
    flushText();
    switch (token.kind) {
      case HtmlToken::Kind::Doctype:
        // An empty name is written as null, the form of a doctype without a name. The identifiers
        // can be absent or empty, and the two stay distinct: null against "".
        lines.push_back(TokenLine("DOCTYPE", {token.name.empty() ? "null" : Quote(token.name),
                                              token.publicId ? Quote(*token.publicId) : "null",
                                              token.systemId ? Quote(*token.systemId) : "null",
                                              token.forceQuirks ? "false" : "true"}));
        break;
      case HtmlToken::Kind::StartTag: {
        auto attributes = token.attributes;
        std::sort(attributes.begin(), attributes.end());
        std::string list;
        for (const auto& [name, value] : attributes) list += name + "=" + Quote(value) + " ";
        lines.push_back(
            TokenLine("StartTag", {Quote(token.name), "{" + list + "}", token.selfClosing ? "true" : "false"}));
        break;
      }
      case HtmlToken::Kind::EndTag:
        lines.push_back(TokenLine("EndTag", {Quote(token.name)}));
        break;
      case HtmlToken::Kind::Comment:
        lines.push_back(TokenLine("Comment", {Quote(token.data)}));
        break;
      // EndOfFile and Character were dealt with before the switch.
      default:
        break;
    }
  }
  flushText();
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

}  // namespace

// Reads each .dat file into tests, parses each one and compares the dump with the expected tree as
// whole strings, so a single differing space fails the test. Passes and totals are kept per file.
SuiteResult RunTreeConstruction(const std::filesystem::path& root, const Options& options) {
  SuiteResult result;
  int scriptingTests = 0, scriptingPassed = 0;
  for (const auto& path : DataFiles(root / "html5lib" / "tree-construction", ".dat", options)) {
    FileResult file;
    file.name = path.filename().string();
    for (const TreeTest& test : ParseDat(ReadFile(path))) {
      const bool scripting = test.scripting == TreeTest::Scripting::On;
      std::string actual = Parse(test);
      const bool passed = actual == test.expected;
      if (scripting) {
        ++scriptingTests;
        // The bool adds 0 or 1. These tests are tallied across all files and reach the result only
        // through the note, not the file's own counts.
        scriptingPassed += passed;
      } else {
        ++file.total;
        file.passed += passed;
      }
      // Failing #script-on tests are printed too, although they are left out of the totals.
      if (!passed && options.verbose)
        Report(file.name + ":" + std::to_string(test.line) + (test.fragment ? " (fragment " + test.context + ")" : ""),
               test.data, test.expected, actual);
    }
    result.files.push_back(file);
  }
  result.notes.push_back("unmarked and #script-off tests run with scripting disabled; the " +
                         std::to_string(scriptingTests) +
                         " #script-on tests, run with scripting enabled, are not counted (" +
                         std::to_string(scriptingPassed) + " of them pass)");
  return result;
}

// Each test is run once for each of its initial states, and every run counts: a test that names
// three states adds three to the file's total.
SuiteResult RunTokenizer(const std::filesystem::path& root, const Options& options) {
  SuiteResult result;
  int skipped = 0;
  for (const auto& path : DataFiles(root / "html5lib" / "tokenizer", ".test", options)) {
    FileResult file;
    file.name = path.filename().string();
    Json json;
    if (!ParseJson(ReadFile(path), json)) {
      // Printed whether or not verbose is set; the file then adds no entry to the results.
      std::printf("tokenizer: %s is not JSON\n", file.name.c_str());
      continue;
    }
    // A file with this member is passed over whole, and its tests show up only in the note's
    // number.
    if (const Json* violations = json.Find("xmlViolationTests")) {
      skipped += int(violations->array.size());
      continue;
    }
    const Json* tests = json.Find("tests");
    if (!tests) continue;
    for (const Json& test : tests->array) {
      const Json* input = test.Find("input");
      const Json* output = test.Find("output");
      if (!input || !output) continue;
      const Json* escaped = test.Find("doubleEscaped");
      bool doubleEscaped = escaped && escaped->boolean;
      // The input and the expected tokens must be unescaped alike, or a doubly escaped test would
      // compare characters with their escapes.
      std::string text = doubleEscaped ? Unescape(input->string) : input->string;
      const Json* last = test.Find("lastStartTag");
      // A missing lastStartTag and a JSON null both become the empty string.
      std::string lastStartTag = last && !last->IsNull() ? last->string : "";
      std::vector<std::string> states = {"Data state"};
      if (const Json* initial = test.Find("initialStates")) {
        // The listed states replace the default, so the data state is run only if the test names
        // it.
        states.clear();
        for (const Json& state : initial->array) states.push_back(state.string);
      }
      // The expected tokens do not depend on the state, so they are built once for all runs of the
      // test.
      std::string expected = ExpectedTokens(*output, doubleEscaped);
      for (const std::string& state : states) {
        ++file.total;
        std::string actual = ActualTokens(text, state, lastStartTag);
        if (actual == expected) ++file.passed;
        else if (options.verbose) {
          const Json* description = test.Find("description");
          Report(file.name + ": " + (description ? description->string : "") + " [" + state + "]", text, expected,
                 actual);
        }
      }
    }
    result.files.push_back(file);
  }
  result.notes.push_back("one run per test and initial state; " + std::to_string(skipped) +
                         " xmlViolation tests (XML infoset coercion) not counted");
  return result;
}

}  // namespace conformance
