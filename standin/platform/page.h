// The page a view shows: its document and source, URL and title, styles,
// layout and display list, scroll position, and the interaction state
// (hover, focus, editing) of its links and controls.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/dom.h"
#include "core/interaction.h"
#include "core/layout.h"
#include "core/style.h"
#include "core/text_metrics.h"
#include "core/url.h"
#include "platform/resources.h"

namespace standin {

// HTML source that shows the text as it is (&, <, > and " escaped).
std::string EscapeHtml(std::string_view text);

class Page {
 public:
  explicit Page(TextMeasurer& measurer);
  ~Page();

  // Where the document's style sheets and images come from (set once).
  void SetResources(Resources* resources) { resources_ = resources; }
  Resources* resources() const { return resources_; }

  // Shows a new document: source is UTF-8 HTML (or plain text, shown as it
  // is). Its address joins the visited ones; its style sheets and images are
  // asked for.
  void Load(std::string source, std::string charset, const Url& url, bool plainText, bool fromMemory);

  const Url& url() const { return url_; }
  // The document stays, at another URL (a fragment, pushState).
  void SetUrl(const Url& url);
  // Where relative references of the document resolve: <base href> or the URL.
  const Url& baseUrl() const { return baseUrl_; }
  const std::string& title() const { return title_; }
  // The element a fragment names (by id, else an <a name>); null for none.
  Node* FragmentTarget(std::string_view fragment);
  // A script gave the document another title.
  void SetTitle(std::string title) { title_ = std::move(title); }
  // The charset the document came in (forms are sent in it).
  const std::string& charset() const { return charset_; }
  // The document's text as it came (UTF-8).
  const std::string& source() const { return source_; }
  // The document came from a string, not from an address.
  bool fromMemory() const { return fromMemory_; }
  Node* document() { return document_.get(); }

  // The size of the view the page is laid out for.
  void SetViewportSize(int width, int height);
  int viewportWidth() const { return viewportWidth_; }
  int viewportHeight() const { return viewportHeight_; }
  // Layout is redone lazily: Restyle marks it stale (a changed document),
  // EnsureLayout brings it up to date for the viewport.
  void Restyle() { stylesStale_ = layoutStale_ = true; }
  // The document's images changed size: only the layout is stale.
  void Relayout() { layoutStale_ = true; }
  void EnsureLayout();
  // Elements whose content scrolls inside them (overflow other than
  // visible), as scripts scroll them: the box as the layout has it (null
  // for an element that does not scroll), where it is scrolled to, and
  // scrolling it (within its content, and so across layouts); false when it
  // did not move. The layout is brought up to date first.
  const ScrollBox* ScrollBoxOf(const Node* element);
  std::pair<int, int> BoxScroll(const Node* element) const;
  bool ScrollBoxTo(const Node* element, int x, int y);

  // Hover, focus or the pressed element moved, and the styles depend on them.
  bool InteractionStyleChanged() const;
  const LayoutResult& layout() const { return layout_; }
  // The computed style of an element as the last layout had it.
  const ComputedStyle& StyleOf(const Node* element) const { return styles_.Of(element); }
  int contentWidth() const { return layout_.contentWidth; }
  int contentHeight() const { return layout_.contentHeight; }

  // Hover, focus, editing and scrolling of what is laid out now.
  Interaction& interaction() { return interaction_; }
  // What the selectors of scripts (querySelector, matches) see: the
  // interaction's state always, :visited never (browsers keep it from scripts).
  MatchState ScriptMatchState() const;

  // What the view shows now, in view coordinates (layout up to date first);
  // the caret only while the view has the focus; with an area, only what
  // lies in it. Only the canvas while the document's style sheets are on
  // their way.
  DisplayList ViewportDisplayList(bool showCaret, const Rect* area = nullptr) const;

 private:
  MatchState CurrentMatchState() const;

  TextMeasurer& measurer_;
  Resources* resources_ = nullptr;
  int viewportWidth_ = 0;
  int viewportHeight_ = 0;
  std::unique_ptr<Node> document_;
  Url url_;
  Url baseUrl_;
  std::string title_;
  std::string source_;
  bool fromMemory_ = false;
  StyleMap styles_;
  std::vector<const StyleSheet*> authorSheets_;
  bool quirks_ = false;
  bool stylesFollowInteraction_ = false;  // a sheet has :hover, :focus or :active
  MatchState styledState_;                // what the styles were computed for
  LayoutResult layout_;
  std::unordered_map<const Node*, std::pair<int, int>> boxScroll_;  // the scrolled boxes: where they are scrolled to
  bool stylesStale_ = true;
  bool layoutStale_ = true;
  std::string charset_;
  Interaction interaction_;
  std::unordered_set<std::string> visited_;  // every address shown, without fragment: links to them are visited
};

}  // namespace standin
