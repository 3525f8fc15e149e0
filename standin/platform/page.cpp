// The page a view shows.
#include "platform/page.h"

#include "core/html_parser.h"

#include <algorithm>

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
  boxScroll_.clear();
  source_ = std::move(source);
  charset_ = std::move(charset);
  fromMemory_ = fromMemory;
  if (url.IsHttp() || url.scheme == "file") visited_.insert(url.WithoutFragment());
  document_ = ParseHtml(plainText ? "<pre>" + EscapeHtml(source_) + "</pre>" : std::string_view(source_));
  Node* title = FindFirstElement(*document_, "title");
  title_ = title ? CollapseWhitespace(title->TextContent()) : std::string();
  SetUrl(url);
  quirks_ = IsQuirksDocument(*document_);
  if (resources_) resources_->Start(*document_, url_, baseUrl_);
  Restyle();
}

void Page::SetUrl(const Url& url) {
  url_ = url;
  baseUrl_ = url_;
  if (Node* base = FindFirstElement(*document_, "base"))
    if (const std::string* href = base->Attribute("href")) {
      Url resolved = ResolveUrl(url_, *href);
      if (resolved.valid) baseUrl_ = resolved;
    }
}

Node* Page::FragmentTarget(std::string_view fragment) {
  std::string name = PercentDecode(fragment);
  if (name.empty()) return nullptr;
  if (Node* byId = FindElementById(*document_, name)) return byId;
  Node* anchor = nullptr;
  ForEachNode(*document_, [&](Node& node) {
    const std::string* given = node.IsElement("a") ? node.Attribute("name") : nullptr;
    if (given && *given == name) anchor = &node;
    return anchor == nullptr;
  });
  return anchor;
}

void Page::SetViewportSize(int width, int height) {
  viewportWidth_ = width;
  viewportHeight_ = height;
  stylesStale_ = layoutStale_ = true;  // media queries and vw, vh
}

MatchState Page::ScriptMatchState() const {
  MatchState state;
  state.quirks = quirks_;
  state.hovered = interaction_.Hovered();
  state.focused = interaction_.Focused();
  state.active = interaction_.Pressed();
  return state;
}

MatchState Page::CurrentMatchState() const {
  MatchState state;
  state.quirks = quirks_;
  if (stylesFollowInteraction_) {
    state.hovered = interaction_.Hovered();
    state.focused = interaction_.Focused();
    state.active = interaction_.Pressed();
  }
  return state;
}

bool Page::InteractionStyleChanged() const {
  if (!stylesFollowInteraction_) return false;
  MatchState now = CurrentMatchState();
  return now.hovered != styledState_.hovered || now.focused != styledState_.focused ||
         now.active != styledState_.active;
}

void Page::EnsureLayout() {
  if (InteractionStyleChanged()) stylesStale_ = layoutStale_ = true;
  if (!layoutStale_ && viewportWidth_ == layout_.viewportWidth && viewportHeight_ == layout_.viewportHeight) return;
  if (stylesStale_) {
    StyleInputs inputs;
    inputs.media = MediaContext{viewportWidth_, viewportHeight_};
    if (resources_) {
      resources_->AuthorSheets(*document_, inputs.media, &authorSheets_);
    } else {
      authorSheets_.clear();
    }
    stylesFollowInteraction_ = false;
    for (const StyleSheet* sheet : authorSheets_) stylesFollowInteraction_ = stylesFollowInteraction_ || sheet->dependsOnInteraction;
    inputs.authorSheets = authorSheets_;
    inputs.state = styledState_ = CurrentMatchState();
    inputs.state.visited = [this](const Node& link) {
      Url target = ResolveUrl(baseUrl_, *link.Attribute("href"));
      return target.valid && visited_.count(target.WithoutFragment()) > 0;
    };
    styles_ = ComputeStyles(*document_, inputs);
  }
  // A page that had a scroll bar (a resize, a script's change) most likely keeps it.
  layout_ = LayoutPage(*document_, styles_, viewportWidth_, viewportHeight_, measurer_, layout_.scrollBar, resources_);
  stylesStale_ = layoutStale_ = false;
  // The boxes keep their scrolling, within what they now hold; one that no
  // longer scrolls forgets it.
  for (auto entry = boxScroll_.begin(); entry != boxScroll_.end();) {
    auto box = std::find_if(layout_.scrollBoxes.begin(), layout_.scrollBoxes.end(),
                            [&](const ScrollBox& each) { return each.node == entry->first; });
    if (box == layout_.scrollBoxes.end()) {
      entry = boxScroll_.erase(entry);
      continue;
    }
    auto& [x, y] = entry->second;
    x = std::clamp(x, 0, box->scrollWidth - box->clientWidth);
    y = std::clamp(y, 0, box->scrollHeight - box->clientHeight);
    ScrollContent(layout_, *box, x, y);
    ++entry;
  }
  interaction_.SetLayout(&layout_);
}

const ScrollBox* Page::ScrollBoxOf(const Node* element) {
  EnsureLayout();
  for (const ScrollBox& box : layout_.scrollBoxes)
    if (box.node == element) return &box;
  return nullptr;
}

std::pair<int, int> Page::BoxScroll(const Node* element) const {
  auto found = boxScroll_.find(element);
  return found == boxScroll_.end() ? std::pair(0, 0) : found->second;
}

bool Page::ScrollBoxTo(const Node* element, int x, int y) {
  const ScrollBox* box = ScrollBoxOf(element);
  if (!box) return false;
  x = std::clamp(x, 0, box->scrollWidth - box->clientWidth);
  y = std::clamp(y, 0, box->scrollHeight - box->clientHeight);
  auto [oldX, oldY] = BoxScroll(element);
  if (x == oldX && y == oldY) return false;
  ScrollContent(layout_, *box, x - oldX, y - oldY);
  boxScroll_[element] = {x, y};
  return true;
}

DisplayList Page::ViewportDisplayList(bool showCaret, const Rect* area) const {
  if (resources_ && resources_->SheetsPending()) {
    // The first paint waits for the style sheets: the page's canvas alone.
    DisplayList blank;
    DisplayItem canvas;
    canvas.rect = area ? *area : Rect{0, 0, std::max(viewportWidth_, 1), std::max(viewportHeight_, 1)};
    canvas.color = Color{255, 255, 255, 255};
    blank.items.push_back(canvas);
    return blank;
  }
  return BuildViewportDisplayList(layout_, interaction_.MakePaintState(showCaret), measurer_, interaction_.ScrollY(),
                                  area);
}

}  // namespace standin
