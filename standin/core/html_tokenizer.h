// HTML tokenizer of the stand-in engine (a practical subset of the HTML
// standard's tokenizer). Input is UTF-8 text (after the charset step); CR LF
// and CR are read as LF, NUL as U+FFFD. Tag and attribute names are ASCII
// lower-cased, character references are decoded in text and attribute
// values, the first of duplicate attributes wins. Never fails: malformed input
// gives some token sequence, a tag cut off by the end of input is dropped.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace standin {

struct HtmlToken {
  enum class Kind { Doctype, StartTag, EndTag, Comment, Character, EndOfFile };
  Kind kind = Kind::EndOfFile;
  std::string name;  // tag name, doctype name (lower case)
  std::vector<std::pair<std::string, std::string>> attributes;  // start tags
  bool selfClosing = false;  // "<br/>"
  std::string data;  // text of Character (a run, never empty) and Comment tokens
};

class HtmlTokenizer {
 public:
  // How text after a start tag is read; set by the tree builder.
  enum class TextMode {
    Data,       // ordinary markup
    RawText,    // script, style, xmp, iframe, noembed, noframes, noscript: up to </name
    RcData,     // title, textarea: up to </name, character references decoded
    PlainText,  // plaintext: the rest of the input is text
  };

  explicit HtmlTokenizer(std::string_view utf8);

  // The next token; after the end of input, EndOfFile (again and again).
  HtmlToken Next();

  // Reads what follows as text until the end tag "</endTagName" (raw modes).
  void SetTextMode(TextMode mode, std::string_view endTagName = {});

 private:
  void ReadTag(HtmlToken& token, bool endTag);
  bool ReadMarkupDeclaration(HtmlToken& token);
  void ReadRawText(HtmlToken& token);
  // Text from pos_ up to the first '<' at or after searchFrom.
  void ReadText(HtmlToken& token, size_t searchFrom);

  std::string input_;
  size_t pos_ = 0;
  TextMode mode_ = TextMode::Data;
  std::string endTagName_;
};

// Decodes character references (&amp; &#169; &#xA9; and the common named ones)
// in text; inAttribute applies the attribute-value rule for references
// without ';' that are followed by an alphanumeric or '='.
std::string DecodeCharacterReferences(std::string_view text, bool inAttribute);

}  // namespace standin
