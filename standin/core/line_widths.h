// Where the characters of one line of text sit: a text field's value, which
// may be very long though only a field's width of it shows. The width before
// every kStep-th character is measured once and kept while the text before
// it stays the same, so that placing the caret, a selection or the part in
// view measures a step's worth of text, not the whole line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text_metrics.h"

namespace standin {

class LineWidths {
 public:
  static constexpr size_t kStep = 64;  // code points between kept positions

  // The text (and font) positions are now of; those the text before shares
  // with it are kept.
  void Use(std::string_view text, const FontSpec& font);
  const std::string& Text() const { return text_; }

  // x of code point `offset` (clamped to the end) from the line's start.
  int XOf(TextMeasurer& measurer, size_t offset);
  // The boundary nearest to x: the first one past whose character's middle x does not reach.
  size_t OffsetAt(TextMeasurer& measurer, int x);

  // The whole characters that reach into [left, right): bytes [begin, end)
  // of the text, the first of them code point `offset`, starting at x.
  struct Slice {
    size_t begin = 0, end = 0, offset = 0;
    int x = 0;
  };
  Slice Visible(TextMeasurer& measurer, int left, int right);

 private:
  struct Mark {
    size_t byte, offset;  // code point offset = index * kStep
    int x;
  };
  // Measures on until the last mark lies at or past x (or the text ends).
  void ExtendPast(TextMeasurer& measurer, int x);
  // Measures on until there is a mark for code point `offset` (or the text ends).
  void ExtendTo(TextMeasurer& measurer, size_t offset);
  bool ExtendOnce(TextMeasurer& measurer);
  // The last mark at or before x.
  const Mark& MarkBefore(int x) const;

  std::string text_;
  FontSpec font_;
  std::vector<Mark> marks_{Mark{0, 0, 0}};
  bool complete_ = false;  // no mark after the last one: the text ends within kStep of it
};

}  // namespace standin
