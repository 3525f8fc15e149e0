// HTML tokenizer of the stand-in engine: the tokenizer states of the HTML
// standard (data, RCDATA, RAWTEXT, script data with its escaped and
// double-escaped states, PLAINTEXT, CDATA sections, tags and attributes,
// comments, DOCTYPEs with their public and system identifiers and the
// force-quirks flag, character references with the full named table).
// Input is UTF-8 text (after the charset step); CR LF and CR are read as LF.
// A NUL is kept in data (the tree builder drops it) and becomes U+FFFD
// everywhere else. Tag and attribute names are ASCII lower-cased, the first
// of duplicate attributes wins. Never fails: every input gives some token
// sequence; parse errors are not reported.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace standin {

struct HtmlToken {
  enum class Kind { Doctype, StartTag, EndTag, Comment, Character, EndOfFile };
  Kind kind = Kind::EndOfFile;
  std::string name;  // tag name (lower case), doctype name ("" when it has none)
  std::vector<std::pair<std::string, std::string>> attributes;  // start tags
  bool selfClosing = false;  // "<br/>"
  std::string data;  // text of Character (a run, never empty) and Comment tokens
  // DOCTYPE tokens: the identifiers (absent is not the same as "") and
  // whether the document must be in quirks mode whatever they say.
  std::optional<std::string> publicId;
  std::optional<std::string> systemId;
  bool forceQuirks = false;
};

class HtmlTokenizer {
 public:
  // The states the tree builder switches to after certain start tags (and
  // that a test may start in).
  enum class TextMode {
    Data,          // ordinary markup
    RcData,        // title, textarea: text up to the end tag, character references decoded
    RawText,       // style, xmp, iframe, noembed, noframes, noscript: text up to the end tag
    ScriptData,    // script: RAWTEXT with the "<!--" escapes
    PlainText,     // plaintext: the rest of the input is text
    CdataSection,  // inside "<![CDATA[" of foreign content
  };

  explicit HtmlTokenizer(std::string_view utf8);

  // The next token; after the end of input, EndOfFile (again and again).
  // It returns as soon as a tag is complete, so that the tree builder can
  // switch the text mode before anything after the tag is read.
  HtmlToken Next();

  void SetTextMode(TextMode mode);
  // The name an end tag needs to end RCDATA, RAWTEXT or script data; the
  // last start tag emitted, unless set otherwise.
  void SetLastStartTag(std::string_view name) { lastStartTag_.assign(name); }
  // Whether "<![CDATA[" opens a CDATA section (in SVG and MathML content)
  // or is a bogus comment (in HTML content); the tree builder tells.
  void SetCdataAllowed(bool allowed) { cdataAllowed_ = allowed; }

 private:
  enum class State : unsigned char;

  void Step();
  void Emit(HtmlToken token);
  void EmitEndOfFile();
  void EmitCurrentTag();
  void StartTag(bool endTag);
  void StartAttribute();
  void FinishAttribute();
  void StartDoctype();
  bool IsAppropriateEndTag() const;
  // The end-tag-name states of RCDATA, RAWTEXT and script data share their
  // logic; textState is where a name that is not the end goes back to.
  void EndTagNameStep(int ch, State textState);
  // Appends a run of text up to the next byte in stops (or the end).
  void AppendRun(std::string& out, std::string_view stops);

  std::string input_;
  size_t pos_ = 0;
  State state_;
  std::string text_;  // characters not yet emitted (adjacent ones are one token)
  std::vector<HtmlToken> queue_;  // tokens emitted, from queueHead_ on not yet taken
  size_t queueHead_ = 0;
  HtmlToken current_;  // the tag, comment or doctype being read
  std::string attributeName_, attributeValue_;
  bool inAttribute_ = false;
  std::string temporary_;  // the standard's temporary buffer
  std::string lastStartTag_;
  bool cdataAllowed_ = false;
  bool done_ = false;
};

// Decodes character references (&amp; &#169; &#xA9; and every named one) in
// text; inAttribute applies the attribute-value rule for references without
// ';' that are followed by an alphanumeric or '='.
std::string DecodeCharacterReferences(std::string_view text, bool inAttribute);

}  // namespace standin
