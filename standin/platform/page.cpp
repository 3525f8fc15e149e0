// The page a view shows.
#include "platform/page.h"

#include "core/html_parser.h"
#include "platform/canvas.h"

namespace standin {
namespace {

std::string EscapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else
      out += c;
  }
  return out;
}

// White space collapsed to single spaces and trimmed, as a title is shown.
std::string CollapseSpaces(std::string_view text) {
  std::string out;
  bool space = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
      space = !out.empty();
    } else {
      if (space) out += ' ';
      space = false;
      out += c;
    }
  }
  return out;
}

Node* FirstElement(Node& root, std::string_view tag) {
  Node* found = nullptr;
  ForEachNode(root, [&](Node& node) {
    if (node.IsElement(tag)) found = &node;
    return found == nullptr;
  });
  return found;
}

}  // namespace

Page::Page() : document_(ParseHtml("")), url_(ParseUrl("about:blank")), baseUrl_(url_) {}
Page::~Page() = default;

void Page::Load(std::string source, const Url& url, bool plainText, bool fromMemory) {
  source_ = std::move(source);
  fromMemory_ = fromMemory;
  url_ = url;
  document_ = ParseHtml(plainText ? "<pre>" + EscapeText(source_) + "</pre>" : std::string_view(source_));
  Node* title = FirstElement(*document_, "title");
  title_ = title ? CollapseSpaces(title->TextContent()) : std::string();
  baseUrl_ = url_;
  if (Node* base = FirstElement(*document_, "base"))
    if (const std::string* href = base->Attribute("href")) {
      Url resolved = ResolveUrl(url_, *href);
      if (resolved.valid) baseUrl_ = resolved;
    }
}

}  // namespace standin

namespace standin {

void Page::EnsureLayout(int viewWidth, int viewHeight, TextMeasurer&) {
  if (!layoutStale_ && viewWidth == viewWidth_ && viewHeight == viewHeight_) return;
  layoutStale_ = false;
  viewWidth_ = viewWidth;
  viewHeight_ = viewHeight;
  contentWidth_ = viewWidth;
  contentHeight_ = viewHeight;
}

void Page::Paint(Canvas& canvas, bool transparent) {
  canvas.Clear(transparent ? Color{0, 0, 0, 0} : Color{255, 255, 255, 255});
  canvas.Text(8, 8, title_, FontSpec{}, Color{0, 0, 0, 255});
}

}  // namespace standin
