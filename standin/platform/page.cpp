// The page a view shows.
#include "platform/page.h"

#include "core/html_parser.h"

namespace standin {

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

Page::Page(TextMeasurer& measurer)
    : measurer_(measurer),
      document_(ParseHtml("")), url_(ParseUrl("about:blank")), baseUrl_(url_), charset_("UTF-8"),
      interaction_(measurer) {}
Page::~Page() = default;

void Page::Load(std::string source, std::string charset, const Url& url, bool plainText, bool fromMemory) {
  interaction_.DocumentReplaced();  // it must not keep pointers into the old tree
  layout_ = LayoutResult{};
  source_ = std::move(source);
  charset_ = std::move(charset);
  fromMemory_ = fromMemory;
  url_ = url;
  if (url.IsHttp() || url.scheme == "file") visited_.insert(url.WithoutFragment());
  document_ = ParseHtml(plainText ? "<pre>" + EscapeHtml(source_) + "</pre>" : std::string_view(source_));
  Node* title = FindFirstElement(*document_, "title");
  title_ = title ? CollapseWhitespace(title->TextContent()) : std::string();
  baseUrl_ = url_;
  if (Node* base = FindFirstElement(*document_, "base"))
    if (const std::string* href = base->Attribute("href")) {
      Url resolved = ResolveUrl(url_, *href);
      if (resolved.valid) baseUrl_ = resolved;
    }
  Restyle();
}

void Page::SetViewportSize(int width, int height) {
  viewportWidth_ = width;
  viewportHeight_ = height;
  layoutStale_ = true;
}

void Page::EnsureLayout() {
  if (!layoutStale_ && viewportWidth_ == layout_.viewportWidth && viewportHeight_ == layout_.viewportHeight) return;
  if (stylesStale_)
    styles_ = ComputeStyles(*document_, [this](const Node& link) {
      Url target = ResolveUrl(baseUrl_, *link.Attribute("href"));
      return target.valid && visited_.count(target.WithoutFragment()) > 0;
    });
  // A page that had a scroll bar (a resize, a script's change) most likely keeps it.
  layout_ = LayoutPage(*document_, styles_, viewportWidth_, viewportHeight_, measurer_, layout_.scrollBar);
  stylesStale_ = layoutStale_ = false;
  interaction_.SetLayout(&layout_);
}

DisplayList Page::ViewportDisplayList(bool showCaret, const Rect* area) const {
  return BuildViewportDisplayList(layout_, interaction_.MakePaintState(showCaret), measurer_, interaction_.ScrollY(),
                                  area);
}

}  // namespace standin
