// HTML tokenizer; see html_tokenizer.h.
#include "html_tokenizer.h"

#include <algorithm>

#include "ascii.h"
#include "html_character_references.h"

namespace standin {
namespace {

// CR LF and CR -> LF.
std::string NormalizeNewlines(std::string_view in) {
  // Runs over the whole input before tokenizing, so no state below has to handle a CR. CR CR LF
  // becomes two line feeds: the first CR stands alone and the second takes the LF with it.
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '\r') {
      out += '\n';
      if (i + 1 < in.size() && in[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

// Lies outside 0 to 255, the range of input bytes read as unsigned char, so neither a NUL nor a
// 0xFF byte can be mistaken for the end of input.
constexpr int kEof = -1;
const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// CR is absent because newline normalization has already removed it.
bool IsSpace(int ch) { return ch == '\t' || ch == '\n' || ch == '\f' || ch == ' '; }
// The end marker is ruled out before the cast, since narrowed to char it would look like a 0xFF
// byte.
bool IsAlpha(int ch) { return ch != kEof && IsAsciiAlpha(char(ch)); }
char Lower(int ch) { return AsciiLower(char(ch)); }

}  // namespace

// What the next input character means. Markup starts in one of the text states, runs through the
// tag, comment or doctype states and falls back to Data once a token is emitted. RcData, RawText
// and ScriptData each have their own less-than and end tag states, because there only the matching
// end tag counts as markup. The Escaped and DoubleEscaped groups follow a comment-like section
// inside a script.
enum class HtmlTokenizer::State : unsigned char {
  Data, RcData, RawText, ScriptData, PlainText,
  TagOpen, EndTagOpen, TagName,
  RcDataLessThanSign, RcDataEndTagOpen, RcDataEndTagName,
  RawTextLessThanSign, RawTextEndTagOpen, RawTextEndTagName,
  ScriptDataLessThanSign, ScriptDataEndTagOpen, ScriptDataEndTagName,
  ScriptDataEscapeStart, ScriptDataEscapeStartDash,
  ScriptDataEscaped, ScriptDataEscapedDash, ScriptDataEscapedDashDash,
  ScriptDataEscapedLessThanSign, ScriptDataEscapedEndTagOpen, ScriptDataEscapedEndTagName,
  ScriptDataDoubleEscapeStart, ScriptDataDoubleEscaped, ScriptDataDoubleEscapedDash,
  ScriptDataDoubleEscapedDashDash, ScriptDataDoubleEscapedLessThanSign, ScriptDataDoubleEscapeEnd,
  BeforeAttributeName, AttributeName, AfterAttributeName, BeforeAttributeValue,
  AttributeValueDoubleQuoted, AttributeValueSingleQuoted, AttributeValueUnquoted,
  AfterAttributeValueQuoted, SelfClosingStartTag,
  BogusComment, MarkupDeclarationOpen,
  CommentStart, CommentStartDash, Comment, CommentLessThanSign, CommentLessThanSignBang,
  CommentLessThanSignBangDash, CommentLessThanSignBangDashDash, CommentEndDash, CommentEnd, CommentEndBang,
  Doctype, BeforeDoctypeName, DoctypeName, AfterDoctypeName,
  AfterDoctypePublicKeyword, BeforeDoctypePublicIdentifier,
  DoctypePublicIdentifierDoubleQuoted, DoctypePublicIdentifierSingleQuoted, AfterDoctypePublicIdentifier,
  BetweenDoctypePublicAndSystemIdentifiers, AfterDoctypeSystemKeyword, BeforeDoctypeSystemIdentifier,
  DoctypeSystemIdentifierDoubleQuoted, DoctypeSystemIdentifierSingleQuoted, AfterDoctypeSystemIdentifier,
  BogusDoctype,
  CdataSection, CdataSectionBracket, CdataSectionEnd,
};

// input_ holds the text after newline normalization, so pos_ counts bytes of that text and not of
// the caller's.
HtmlTokenizer::HtmlTokenizer(std::string_view utf8) : input_(NormalizeNewlines(utf8)), state_(State::Data) {}

// Takes effect from the next character read. Emitting a start tag resets the state to Data, so the
// mode for an element's text has to be set after its start tag was taken and before Next is called
// again.
void HtmlTokenizer::SetTextMode(TextMode mode) {
  switch (mode) {
    case TextMode::Data: state_ = State::Data; break;
    case TextMode::RcData: state_ = State::RcData; break;
    case TextMode::RawText: state_ = State::RawText; break;
    case TextMode::ScriptData: state_ = State::ScriptData; break;
    case TextMode::PlainText: state_ = State::PlainText; break;
    case TextMode::CdataSection: state_ = State::CdataSection; break;
  }
}

// Runs the state machine until a token is queued, so one call may take many steps. A start tag is
// the last token its step queues, which means nothing behind it has been read when the caller
// receives it and can still change the text mode. After the end of input each further call returns
// a default token, the same one that marks the end.
HtmlToken HtmlTokenizer::Next() {
  while (queueHead_ == queue_.size()) {
    if (done_) return HtmlToken();
    Step();
  }
  HtmlToken token = std::move(queue_[queueHead_++]);
  if (queueHead_ == queue_.size()) {  // all taken: the room is used again
    queue_.clear();
    queueHead_ = 0;
  }
  return token;
}

// Pending text goes out first, as one Character token, which keeps tokens in input order. Text
// collects in text_ across steps and states until then, so plain runs, character references and
// failed end tags arrive merged.
void HtmlTokenizer::Emit(HtmlToken token) {
  if (!text_.empty()) {
    HtmlToken characters;
    characters.kind = HtmlToken::Kind::Character;
    characters.data = std::move(text_);
    // A moved-from string has unspecified content, so it is cleared before text is collected
    // again.
    text_.clear();
    queue_.push_back(std::move(characters));
  }
  queue_.push_back(std::move(token));
}

// Whatever is in current_ is not emitted: a tag cut off by the end of input vanishes, while the
// text before it is still delivered. Comment and doctype states therefore emit their token before
// calling this.
void HtmlTokenizer::EmitEndOfFile() {
  Emit(HtmlToken());
  done_ = true;
}

void HtmlTokenizer::StartTag(bool endTag) {
  current_ = HtmlToken();
  current_.kind = endTag ? HtmlToken::Kind::EndTag : HtmlToken::Kind::StartTag;
  inAttribute_ = false;
}

// The previous attribute is closed only here or when the tag is emitted, because an equals sign
// may still follow its name after spaces.
void HtmlTokenizer::StartAttribute() {
  FinishAttribute();
  inAttribute_ = true;
}

// A complete attribute joins the tag unless one of the same name came first.
void HtmlTokenizer::FinishAttribute() {
  if (!inAttribute_) return;
  inAttribute_ = false;
  bool duplicate = std::any_of(current_.attributes.begin(), current_.attributes.end(),
                               [&](const auto& a) { return a.first == attributeName_; });
  // Names were lowercased while being read, so X=1 x=2 keeps a single attribute x with the value
  // 1.
  if (!duplicate) current_.attributes.emplace_back(std::move(attributeName_), std::move(attributeValue_));
  attributeName_.clear();
  attributeValue_.clear();
}

// Closes the last attribute first, as it is not yet in the list. Only start tags update
// lastStartTag_, the name an end tag must match to close raw text.
void HtmlTokenizer::EmitCurrentTag() {
  FinishAttribute();
  if (current_.kind == HtmlToken::Kind::StartTag) {
    lastStartTag_ = current_.name;
  } else {
    current_.attributes.clear();  // end tags carry no attributes
    current_.selfClosing = false;
  }
  state_ = State::Data;
  Emit(std::move(current_));
  current_ = HtmlToken();
}

void HtmlTokenizer::StartDoctype() {
  current_ = HtmlToken();
  current_.kind = HtmlToken::Kind::Doctype;
}

// With no start tag remembered nothing matches, and what looks like an end tag stays text.
bool HtmlTokenizer::IsAppropriateEndTag() const {
  return !lastStartTag_.empty() && current_.name == lastStartTag_;
}

// Copies up to the next stop character, which stays unread for the following step to handle.
// Callers append their first character themselves, so a step makes progress even if the run is
// empty.
void HtmlTokenizer::AppendRun(std::string& out, std::string_view stops) {
  // A search without a match gives npos, the largest value, so the minimum turns it into the end
  // of the input.
  size_t end = std::min(input_.find_first_of(stops, pos_), input_.size());
  out.append(input_, pos_, end - pos_);
  pos_ = end;
}

// Shared by the four text kinds that only their own end tag can close. The name is collected
// twice: lowercased in current_ for the comparison, and as written in temporary_ in case it turns
// out to be text.
void HtmlTokenizer::EndTagNameStep(int ch, State textState) {
  if ((IsSpace(ch) || ch == '/' || ch == '>') && IsAppropriateEndTag()) {
    if (ch == '>') EmitCurrentTag();
    else state_ = ch == '/' ? State::SelfClosingStartTag : State::BeforeAttributeName;
    return;
  }
  if (IsAlpha(ch)) {
    current_.name += Lower(ch);
    temporary_ += char(ch);
    return;
  }
  // Not the expected end tag, so the characters are given back as text. Inside title, "</B>" adds
  // "</B" here, and the ">" is read again in textState, where it is ordinary text.
  text_ += "</";
  text_ += temporary_;
  state_ = textState;
  if (ch != kEof) --pos_;
}

// One step of the state machine: one input character, or a run of them
// where a state reads many alike.
void HtmlTokenizer::Step() {
  // When the switch runs, pos_ is already one past c. At the end of input it does not move, which
  // is why stepping back is conditional wherever a character is read again.
  const int c = pos_ < input_.size() ? static_cast<unsigned char>(input_[pos_++]) : kEof;
  // Reads c again in another state.
  auto reconsume = [&](State s) {
    state_ = s;
    if (c != kEof) --pos_;
  };
  // Emits the comment or doctype being read.
  auto emitCurrent = [&]() {
    // The state is reset to Data before emitting, so a caller that also meets the end of input
    // only has to call EmitEndOfFile afterwards.
    state_ = State::Data;
    Emit(std::move(current_));
    current_ = HtmlToken();
  };
  auto startComment = [&](std::string data) {
    current_ = HtmlToken();
    current_.kind = HtmlToken::Kind::Comment;
    current_.data = std::move(data);
  };
  // A DOCTYPE cut short: quirks mode, emitted as it is.
  auto emitBrokenDoctype = [&]() {
    current_.forceQuirks = true;
    emitCurrent();
  };

  switch (state_) {
    case State::Data:
      // pos_ - 1 is the index of the ampersand itself; the result is where reading goes on. The
      // flag is false for text and true in attribute values.
      if (c == '&') pos_ = ConsumeReference(input_, pos_ - 1, false, text_);
      else if (c == '<') state_ = State::TagOpen;
      else if (c == kEof) EmitEndOfFile();
      else {
        text_ += char(c);  // a NUL too: the tree builder decides
        // The length is passed explicitly because a view built from the literal alone would end at
        // the NUL and lose that stop.
        AppendRun(text_, std::string_view("&<\0", 3));
      }
      return;

    case State::RcData:
      // Differs from Data in two ways: a NUL is replaced here, and a less-than sign can only lead
      // to the matching end tag.
      if (c == '&') pos_ = ConsumeReference(input_, pos_ - 1, false, text_);
      else if (c == '<') state_ = State::RcDataLessThanSign;
      else if (c == 0) text_ += kReplacement;
      else if (c == kEof) EmitEndOfFile();
      else {
        text_ += char(c);
        AppendRun(text_, std::string_view("&<\0", 3));
      }
      return;

    case State::RawText:
    case State::ScriptData:
    case State::PlainText:
      // References are not decoded in these three states. PlainText does not even react to a
      // less-than sign, so it runs to the end of the input.
      if (c == '<' && state_ != State::PlainText)
        state_ = state_ == State::RawText ? State::RawTextLessThanSign : State::ScriptDataLessThanSign;
      else if (c == 0) text_ += kReplacement;
      else if (c == kEof) EmitEndOfFile();
      else {
        text_ += char(c);
        AppendRun(text_, state_ == State::PlainText ? std::string_view("\0", 1) : std::string_view("<\0", 2));
      }
      return;

    case State::TagOpen:
      if (c == '!') state_ = State::MarkupDeclarationOpen;
      else if (c == '/') state_ = State::EndTagOpen;
      else if (IsAlpha(c)) {
        StartTag(false);
        reconsume(State::TagName);
      } else if (c == '?') {
        startComment("");
        reconsume(State::BogusComment);
      } else {
        // A less-than sign that opens nothing is text: in "a < b" the space is read again in Data
        // and all of it ends up in one Character token.
        text_ += '<';
        reconsume(State::Data);
      }
      return;

    case State::EndTagOpen:
      if (IsAlpha(c)) {
        StartTag(true);
        reconsume(State::TagName);
      } else if (c == '>') {
        // The sequence "</>" disappears without a token, whereas "</" at the end of the input is
        // kept as text.
        state_ = State::Data;
      } else if (c == kEof) {
        text_ += "</";
        EmitEndOfFile();
      } else {
        // Anything else after "</" makes a comment: "</ x>" gives one with the text " x", since
        // the current character is read again as its first.
        startComment("");
        reconsume(State::BogusComment);
      }
      return;

    case State::TagName:
      if (IsSpace(c)) state_ = State::BeforeAttributeName;
      else if (c == '/') state_ = State::SelfClosingStartTag;
      else if (c == '>') EmitCurrentTag();
      else if (c == 0) current_.name += kReplacement;
      else if (c == kEof) EmitEndOfFile();
      else current_.name += Lower(c);
      return;

    case State::RcDataLessThanSign:
    case State::RawTextLessThanSign:
    case State::ScriptDataLessThanSign: {
      const bool script = state_ == State::ScriptDataLessThanSign;
      const State text = state_ == State::RcDataLessThanSign ? State::RcData
                         : script                            ? State::ScriptData
                                                             : State::RawText;
      if (c == '/') {
        // Must be empty before the end tag name is collected, or leftovers would show up in the
        // text if the tag does not match.
        temporary_.clear();
        state_ = text == State::RcData ? State::RcDataEndTagOpen
                 : script              ? State::ScriptDataEndTagOpen
                                       : State::RawTextEndTagOpen;
      } else if (script && c == '!') {
        // Possible start of an escaped section. The characters are script text in any case; the
        // states entered from here only change how later tags are read.
        text_ += "<!";
        state_ = State::ScriptDataEscapeStart;
      } else {
        text_ += '<';
        reconsume(text);
      }
      return;
    }

    case State::RcDataEndTagOpen:
    case State::RawTextEndTagOpen:
    case State::ScriptDataEndTagOpen:
    case State::ScriptDataEscapedEndTagOpen: {
      const State text = state_ == State::RcDataEndTagOpen        ? State::RcData
                         : state_ == State::RawTextEndTagOpen     ? State::RawText
                         : state_ == State::ScriptDataEndTagOpen ? State::ScriptData
                                                                  : State::ScriptDataEscaped;
      if (IsAlpha(c)) {
        // Builds the end tag tentatively. lastStartTag_ is left alone, so the finished name can
        // still be compared with it.
        StartTag(true);
        const State name = text == State::RcData       ? State::RcDataEndTagName
                           : text == State::RawText    ? State::RawTextEndTagName
                           : text == State::ScriptData ? State::ScriptDataEndTagName
                                                       : State::ScriptDataEscapedEndTagName;
        reconsume(name);
      } else {
        text_ += "</";
        reconsume(text);
      }
      return;
    }

    case State::RcDataEndTagName: EndTagNameStep(c, State::RcData); return;
    case State::RawTextEndTagName: EndTagNameStep(c, State::RawText); return;
    case State::ScriptDataEndTagName: EndTagNameStep(c, State::ScriptData); return;
    case State::ScriptDataEscapedEndTagName: EndTagNameStep(c, State::ScriptDataEscaped); return;

    case State::ScriptDataEscapeStart:
    case State::ScriptDataEscapeStartDash:
      // Both dashes must follow directly. The second one leads to the DashDash state rather than
      // to Escaped, so that "<!-->" ends the section at once.
      if (c == '-') {
        text_ += '-';
        state_ = state_ == State::ScriptDataEscapeStart ? State::ScriptDataEscapeStartDash
                                                        : State::ScriptDataEscapedDashDash;
      } else {
        reconsume(State::ScriptData);
      }
      return;

    case State::ScriptDataEscaped:
    case State::ScriptDataEscapedDash:
    case State::ScriptDataEscapedDashDash:
      if (c == '-') {
        text_ += '-';
        // Further dashes stay in the DashDash state, so "--->" closes the section as well as "-->"
        // does.
        if (state_ != State::ScriptDataEscapedDashDash)
          state_ = state_ == State::ScriptDataEscaped ? State::ScriptDataEscapedDash : State::ScriptDataEscapedDashDash;
      } else if (c == '<') {
        state_ = State::ScriptDataEscapedLessThanSign;
      } else if (c == '>' && state_ == State::ScriptDataEscapedDashDash) {
        text_ += '>';
        state_ = State::ScriptData;
      } else if (c == 0) {
        text_ += kReplacement;
        state_ = State::ScriptDataEscaped;
      } else if (c == kEof) {
        EmitEndOfFile();
      } else {
        text_ += char(c);
        state_ = State::ScriptDataEscaped;
      }
      return;

    case State::ScriptDataEscapedLessThanSign:
      if (c == '/') {
        // The less-than sign is not in text_ yet: it is added only if this turns out not to be the
        // matching end tag.
        temporary_.clear();
        state_ = State::ScriptDataEscapedEndTagOpen;
      } else if (IsAlpha(c)) {
        // Collects the tag name from the letter that is read again. If it is "script", the section
        // becomes double escaped.
        temporary_.clear();
        text_ += '<';
        reconsume(State::ScriptDataDoubleEscapeStart);
      } else {
        text_ += '<';
        reconsume(State::ScriptDataEscaped);
      }
      return;

    case State::ScriptDataDoubleEscapeStart:
    case State::ScriptDataDoubleEscapeEnd: {
      const bool start = state_ == State::ScriptDataDoubleEscapeStart;
      if (IsSpace(c) || c == '/' || c == '>') {
        bool script = temporary_ == "script";
        // One comparison serves both directions. At the start, "script" enters the double escaped
        // state and another name falls back to Escaped. At the end, "script" returns to Escaped
        // and another name stays double escaped.
        state_ = script == start ? State::ScriptDataDoubleEscaped : State::ScriptDataEscaped;
        text_ += char(c);
      } else if (IsAlpha(c)) {
        temporary_ += Lower(c);
        text_ += char(c);
      } else {
        reconsume(start ? State::ScriptDataEscaped : State::ScriptDataDoubleEscaped);
      }
      return;
    }

    case State::ScriptDataDoubleEscaped:
    case State::ScriptDataDoubleEscapedDash:
    case State::ScriptDataDoubleEscapedDashDash:
      // A script end tag is only text here. In "<script><!--<script>x</script>--></script>" the
      // inner end tag leads back to Escaped, "-->" leads back to ScriptData, and just the last end
      // tag closes the element.
      if (c == '-') {
        text_ += '-';
        if (state_ != State::ScriptDataDoubleEscapedDashDash)
          state_ = state_ == State::ScriptDataDoubleEscaped ? State::ScriptDataDoubleEscapedDash
                                                            : State::ScriptDataDoubleEscapedDashDash;
      } else if (c == '<') {
        // Written at once, unlike in the Escaped states, because no tag can begin here and the
        // character is text whatever follows.
        text_ += '<';
        state_ = State::ScriptDataDoubleEscapedLessThanSign;
      } else if (c == '>' && state_ == State::ScriptDataDoubleEscapedDashDash) {
        text_ += '>';
        state_ = State::ScriptData;
      } else if (c == 0) {
        text_ += kReplacement;
        state_ = State::ScriptDataDoubleEscaped;
      } else if (c == kEof) {
        EmitEndOfFile();
      } else {
        text_ += char(c);
        state_ = State::ScriptDataDoubleEscaped;
      }
      return;

    case State::ScriptDataDoubleEscapedLessThanSign:
      if (c == '/') {
        temporary_.clear();
        text_ += '/';
        state_ = State::ScriptDataDoubleEscapeEnd;
      } else {
        // Nothing to add: the less-than sign is already in the text.
        reconsume(State::ScriptDataDoubleEscaped);
      }
      return;

    case State::BeforeAttributeName:
      if (IsSpace(c)) return;
      // AfterAttributeName handles the slash, the closing bracket and the end of input for both
      // states.
      if (c == '/' || c == '>' || c == kEof) {
        reconsume(State::AfterAttributeName);
      } else if (c == '=') {
        // An equals sign where a name should begin is part of the name, so "<a =b>" has an
        // attribute called "=b". It is stored here because AttributeName would take it as the
        // separator before a value.
        StartAttribute();
        attributeName_ = "=";
        state_ = State::AttributeName;
      } else {
        StartAttribute();
        reconsume(State::AttributeName);
      }
      return;

    case State::AttributeName:
      if (IsSpace(c) || c == '/' || c == '>' || c == kEof) reconsume(State::AfterAttributeName);
      else if (c == '=') state_ = State::BeforeAttributeValue;
      else if (c == 0) attributeName_ += kReplacement;
      else attributeName_ += Lower(c);
      return;

    case State::AfterAttributeName:
      // The attribute is still open, so "x = 1" with spaces gives x the value 1. Any other
      // character starts a new attribute, and the open one is stored with an empty value.
      if (IsSpace(c)) return;
      if (c == '/') state_ = State::SelfClosingStartTag;
      else if (c == '=') state_ = State::BeforeAttributeValue;
      else if (c == '>') EmitCurrentTag();
      else if (c == kEof) EmitEndOfFile();
      else {
        StartAttribute();
        reconsume(State::AttributeName);
      }
      return;

    case State::BeforeAttributeValue:
      if (IsSpace(c)) return;
      // A closing bracket here leaves the value empty, as in "<a x=>". Everything unquoted,
      // including a slash or the end of input, is left to the unquoted state.
      if (c == '"') state_ = State::AttributeValueDoubleQuoted;
      else if (c == '\'') state_ = State::AttributeValueSingleQuoted;
      else if (c == '>') EmitCurrentTag();
      else reconsume(State::AttributeValueUnquoted);
      return;

    case State::AttributeValueDoubleQuoted:
    case State::AttributeValueSingleQuoted: {
      const char quote = state_ == State::AttributeValueDoubleQuoted ? '"' : '\'';
      if (c == quote) state_ = State::AfterAttributeValueQuoted;
      else if (c == '&') pos_ = ConsumeReference(input_, pos_ - 1, true, attributeValue_);
      else if (c == 0) attributeValue_ += kReplacement;
      else if (c == kEof) EmitEndOfFile();
      else {
        attributeValue_ += char(c);
        // The array has no terminator of its own and its last element is a real stop character, so
        // the view needs the explicit length.
        const char stops[] = {quote, '&', '\0'};
        AppendRun(attributeValue_, std::string_view(stops, 3));
      }
      return;
    }

    case State::AttributeValueUnquoted:
      // A slash is not special here: "<a href=x/>" has the value "x/" and is not self-closing.
      if (IsSpace(c)) state_ = State::BeforeAttributeName;
      else if (c == '&') pos_ = ConsumeReference(input_, pos_ - 1, true, attributeValue_);
      else if (c == '>') EmitCurrentTag();
      else if (c == 0) attributeValue_ += kReplacement;
      else if (c == kEof) EmitEndOfFile();
      else attributeValue_ += char(c);
      return;

    case State::AfterAttributeValueQuoted:
      // A missing space between attributes is tolerated: in x="1"y="2" the y is read again as the
      // start of the next name.
      if (IsSpace(c)) state_ = State::BeforeAttributeName;
      else if (c == '/') state_ = State::SelfClosingStartTag;
      else if (c == '>') EmitCurrentTag();
      else if (c == kEof) EmitEndOfFile();
      else reconsume(State::BeforeAttributeName);
      return;

    case State::SelfClosingStartTag:
      if (c == '>') {
        current_.selfClosing = true;
        EmitCurrentTag();
      } else if (c == kEof) {
        EmitEndOfFile();
      } else {
        // A slash not followed by the closing bracket acts like a space, so "<a/b>" is an a tag
        // with an attribute b.
        reconsume(State::BeforeAttributeName);
      }
      return;

    case State::BogusComment:
      if (c == '>') emitCurrent();
      else if (c == kEof) {
        emitCurrent();
        EmitEndOfFile();
      } else if (c == 0) current_.data += kReplacement;
      else {
        current_.data += char(c);
        AppendRun(current_.data, std::string_view(">\0", 2));
      }
      return;

    case State::MarkupDeclarationOpen: {
      // Looks ahead from c itself, which is already consumed; at the end of input nothing was
      // consumed and the rest is empty. For the same reason the skips below are one less than the
      // length matched: 1 for "--", 6 for "doctype" and for "[CDATA[".
      std::string_view rest = std::string_view(input_).substr(pos_ - (c == kEof ? 0 : 1));
      if (rest.substr(0, 2) == "--") {
        pos_ += 1;
        startComment("");
        state_ = State::CommentStart;
      } else if (StartsWithIgnoringAsciiCase(rest, "doctype")) {
        pos_ += 6;
        state_ = State::Doctype;
      } else if (rest.substr(0, 7) == "[CDATA[") {
        pos_ += 6;
        // When CDATA is not allowed, "<![CDATA[x]]>" becomes a comment with the text "[CDATA[x]]".
        if (cdataAllowed_) {
          state_ = State::CdataSection;
        } else {
          startComment("[CDATA[");
          state_ = State::BogusComment;
        }
      } else {
        startComment("");
        reconsume(State::BogusComment);
      }
      return;
    }

    case State::CommentStart:
      // "<!-->" and "<!--->" are complete, empty comments, which is why the opening dashes have
      // states of their own.
      if (c == '-') state_ = State::CommentStartDash;
      else if (c == '>') emitCurrent();
      else reconsume(State::Comment);
      return;

    case State::CommentStartDash:
      if (c == '-') state_ = State::CommentEnd;
      else if (c == '>') emitCurrent();
      else if (c == kEof) {
        emitCurrent();
        EmitEndOfFile();
      } else {
        current_.data += '-';
        reconsume(State::Comment);
      }
      return;

    case State::Comment:
      // Dashes are held back by the state instead of being stored, since they may belong to the
      // end of the comment. Each state that gives up on an end adds the ones it holds.
      if (c == '<') {
        current_.data += '<';
        state_ = State::CommentLessThanSign;
      } else if (c == '-') {
        state_ = State::CommentEndDash;
      } else if (c == 0) {
        current_.data += kReplacement;
      } else if (c == kEof) {
        emitCurrent();
        EmitEndOfFile();
      } else {
        current_.data += char(c);
        AppendRun(current_.data, std::string_view("<-\0", 3));
      }
      return;

    case State::CommentLessThanSign:
      if (c == '!') {
        current_.data += '!';
        state_ = State::CommentLessThanSignBang;
      } else if (c == '<') {
        current_.data += '<';
      } else {
        reconsume(State::Comment);
      }
      return;

    case State::CommentLessThanSignBang:
      // From here the dashes are not stored but implied by the state, so "<!--a<!-->" can close
      // with the text "a<!".
      if (c == '-') state_ = State::CommentLessThanSignBangDash;
      else reconsume(State::Comment);
      return;

    case State::CommentLessThanSignBangDash:
      // One dash is pending, exactly what CommentEndDash stands for, so that state decides about
      // the current character.
      if (c == '-') state_ = State::CommentLessThanSignBangDashDash;
      else reconsume(State::CommentEndDash);
      return;

    case State::CommentLessThanSignBangDashDash:
      reconsume(State::CommentEnd);
      return;

    case State::CommentEndDash:
      if (c == '-') state_ = State::CommentEnd;
      else if (c == kEof) {
        emitCurrent();
        EmitEndOfFile();
      } else {
        current_.data += '-';
        reconsume(State::Comment);
      }
      return;

    case State::CommentEnd:
      // Two dashes are pending. A third stores one and keeps two, so "<!--a--->" gives the text
      // "a-".
      if (c == '>') emitCurrent();
      else if (c == '!') state_ = State::CommentEndBang;
      else if (c == '-') current_.data += '-';
      else if (c == kEof) {
        emitCurrent();
        EmitEndOfFile();
      } else {
        current_.data += "--";
        reconsume(State::Comment);
      }
      return;

    case State::CommentEndBang:
      // "--!>" closes a comment too. Otherwise the three characters held back are stored; a dash
      // among the next ones may begin another end and is held in turn.
      if (c == '-') {
        current_.data += "--!";
        state_ = State::CommentEndDash;
      } else if (c == '>') {
        emitCurrent();
      } else if (c == kEof) {
        emitCurrent();
        EmitEndOfFile();
      } else {
        current_.data += "--!";
        reconsume(State::Comment);
      }
      return;

    case State::Doctype:
      if (IsSpace(c)) {
        state_ = State::BeforeDoctypeName;
      } else if (c == kEof) {
        StartDoctype();
        emitBrokenDoctype();
        EmitEndOfFile();
      } else {
        // The space before the name is optional: "<!DOCTYPEhtml>" still gets the name "html".
        reconsume(State::BeforeDoctypeName);
      }
      return;

    case State::BeforeDoctypeName:
      if (IsSpace(c)) return;
      // The token is created only now, after any spaces, and before the branches below that emit
      // it.
      StartDoctype();
      if (c == '>') {
        emitBrokenDoctype();
      } else if (c == kEof) {
        emitBrokenDoctype();
        EmitEndOfFile();
      } else {
        current_.name = c == 0 ? std::string(kReplacement) : std::string(1, Lower(c));
        state_ = State::DoctypeName;
      }
      return;

    case State::DoctypeName:
      if (IsSpace(c)) state_ = State::AfterDoctypeName;
      else if (c == '>') emitCurrent();
      else if (c == 0) current_.name += kReplacement;
      else if (c == kEof) {
        emitBrokenDoctype();
        EmitEndOfFile();
      } else current_.name += Lower(c);
      return;

    case State::AfterDoctypeName: {
      if (IsSpace(c)) return;
      if (c == '>') {
        emitCurrent();
        return;
      }
      if (c == kEof) {
        emitBrokenDoctype();
        EmitEndOfFile();
        return;
      }
      // Includes c, the first letter of the keyword; the rest of "public" or "system" is five more
      // characters.
      std::string_view rest = std::string_view(input_).substr(pos_ - 1);
      if (StartsWithIgnoringAsciiCase(rest, "public")) {
        pos_ += 5;
        state_ = State::AfterDoctypePublicKeyword;
      } else if (StartsWithIgnoringAsciiCase(rest, "system")) {
        pos_ += 5;
        state_ = State::AfterDoctypeSystemKeyword;
      } else {
        current_.forceQuirks = true;
        reconsume(State::BogusDoctype);
      }
      return;
    }

    case State::AfterDoctypePublicKeyword:
    case State::BeforeDoctypePublicIdentifier:
    case State::AfterDoctypeSystemKeyword:
    case State::BeforeDoctypeSystemIdentifier: {
      // Four states share this code: system selects the identifier to fill, and keyword tells
      // whether a space must still move on to the Before state. A quote directly after the keyword
      // is accepted.
      const bool system = state_ == State::AfterDoctypeSystemKeyword || state_ == State::BeforeDoctypeSystemIdentifier;
      const bool keyword = state_ == State::AfterDoctypePublicKeyword || state_ == State::AfterDoctypeSystemKeyword;
      if (IsSpace(c)) {
        if (keyword) state_ = system ? State::BeforeDoctypeSystemIdentifier : State::BeforeDoctypePublicIdentifier;
      } else if (c == '"' || c == '\'') {
        (system ? current_.systemId : current_.publicId) = std::string();
        const bool doubleQuoted = c == '"';
        if (system)
          state_ = doubleQuoted ? State::DoctypeSystemIdentifierDoubleQuoted
                                : State::DoctypeSystemIdentifierSingleQuoted;
        else
          state_ = doubleQuoted ? State::DoctypePublicIdentifierDoubleQuoted
                                : State::DoctypePublicIdentifierSingleQuoted;
      } else if (c == '>') {
        emitBrokenDoctype();
      } else if (c == kEof) {
        emitBrokenDoctype();
        EmitEndOfFile();
      } else {
        current_.forceQuirks = true;
        reconsume(State::BogusDoctype);
      }
      return;
    }

    case State::DoctypePublicIdentifierDoubleQuoted:
    case State::DoctypePublicIdentifierSingleQuoted:
    case State::DoctypeSystemIdentifierDoubleQuoted:
    case State::DoctypeSystemIdentifierSingleQuoted: {
      const bool system = state_ == State::DoctypeSystemIdentifierDoubleQuoted ||
                          state_ == State::DoctypeSystemIdentifierSingleQuoted;
      const char quote = state_ == State::DoctypePublicIdentifierDoubleQuoted ||
                                 state_ == State::DoctypeSystemIdentifierDoubleQuoted
                             ? '"'
                             : '\'';
      // Dereferencing relies on the identifier having been set to an empty string on the way in,
      // which each transition to these states does. An identifier written as empty quotes thus
      // differs from one that is absent.
      std::string& id = *(system ? current_.systemId : current_.publicId);
      // A closing bracket ends the doctype even inside the quotes; what was read of the identifier
      // is kept and quirks mode is forced.
      if (c == quote) state_ = system ? State::AfterDoctypeSystemIdentifier : State::AfterDoctypePublicIdentifier;
      else if (c == 0) id += kReplacement;
      else if (c == '>') emitBrokenDoctype();
      else if (c == kEof) {
        emitBrokenDoctype();
        EmitEndOfFile();
      } else id += char(c);
      return;
    }

    case State::AfterDoctypePublicIdentifier:
    case State::BetweenDoctypePublicAndSystemIdentifiers:
      if (IsSpace(c)) {
        // A system identifier may follow with or without a space, so both states act alike.
        state_ = State::BetweenDoctypePublicAndSystemIdentifiers;
      } else if (c == '>') {
        emitCurrent();
      } else if (c == '"' || c == '\'') {
        current_.systemId = std::string();
        state_ = c == '"' ? State::DoctypeSystemIdentifierDoubleQuoted : State::DoctypeSystemIdentifierSingleQuoted;
      } else if (c == kEof) {
        emitBrokenDoctype();
        EmitEndOfFile();
      } else {
        current_.forceQuirks = true;
        reconsume(State::BogusDoctype);
      }
      return;

    case State::AfterDoctypeSystemIdentifier:
      if (IsSpace(c)) return;
      if (c == '>') emitCurrent();
      else if (c == kEof) {
        emitBrokenDoctype();
        EmitEndOfFile();
      } else reconsume(State::BogusDoctype);  // not quirks: only the rest is ignored
      return;

    case State::BogusDoctype:
      // Characters are dropped up to the closing bracket. Whether quirks mode is forced was
      // decided before coming here.
      if (c == '>') emitCurrent();
      else if (c == kEof) {
        emitCurrent();
        EmitEndOfFile();
      }
      return;

    case State::CdataSection:
      if (c == ']') state_ = State::CdataSectionBracket;
      else if (c == kEof) EmitEndOfFile();
      else {
        // Everything but a closing bracket is copied literally, NUL included, and references are
        // not decoded.
        text_ += char(c);
        AppendRun(text_, "]");
      }
      return;

    case State::CdataSectionBracket:
      if (c == ']') {
        state_ = State::CdataSectionEnd;
      } else {
        // The single bracket was held back and is text after all; at the end of input it is
        // likewise kept before the end is handled.
        text_ += ']';
        reconsume(State::CdataSection);
      }
      return;

    case State::CdataSectionEnd:
      if (c == ']') {
        // Two brackets stay pending and the surplus one is text: "]]]>" ends the section after
        // adding "]".
        text_ += ']';
      } else if (c == '>') {
        // No token is emitted, so the section's text joins the text before and after it in one
        // Character token.
        state_ = State::Data;
      } else {
        text_ += "]]";
        reconsume(State::CdataSection);
      }
      return;
  }
}

}  // namespace standin
