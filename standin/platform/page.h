// The page a view shows: its document and source, URL and title, styles,
// layout and display list, scroll position, and the interaction state
// (hover, focus, editing) of its links and controls.
#pragma once

#include <memory>
#include <string>

#include "core/dom.h"
#include "core/text_metrics.h"
#include "core/url.h"

namespace standin {

class Canvas;

class Page {
 public:
  Page();
  ~Page();

  // Shows a new document: source is UTF-8 HTML (or plain text, shown as it is).
  void Load(std::string source, const Url& url, bool plainText, bool fromMemory);

  const Url& url() const { return url_; }
  // Where relative references of the document resolve: <base href> or the URL.
  const Url& baseUrl() const { return baseUrl_; }
  const std::string& title() const { return title_; }
  // The document's text as it came (UTF-8).
  const std::string& source() const { return source_; }
  // The document came from a string, not from an address.
  bool fromMemory() const { return fromMemory_; }
  Node* document() { return document_.get(); }

  // Layout is redone lazily: Relayout marks it stale (new size, changed
  // document), EnsureLayout brings it up to date for the view's size.
  void Relayout() { layoutStale_ = true; }
  void EnsureLayout(int viewWidth, int viewHeight, TextMeasurer& measurer);
  int contentWidth() const { return contentWidth_; }
  int contentHeight() const { return contentHeight_; }

  // Paints the part of the page inside the canvas's clip.
  void Paint(Canvas& canvas, bool transparent);

 private:
  std::unique_ptr<Node> document_;
  Url url_;
  Url baseUrl_;
  std::string title_;
  std::string source_;
  bool fromMemory_ = false;
  bool layoutStale_ = true;
  int viewWidth_ = 0;
  int viewHeight_ = 0;
  int contentWidth_ = 0;
  int contentHeight_ = 0;
};

}  // namespace standin
