// The text of a laid-out page as a reader selects it: points in it, the
// point under the mouse, words and paragraphs, and the text between two
// points as it is laid out. Portable, no Win32.
//
// A point names an element and a code point offset into the text that
// element's own runs show (the Text fragments whose node is the element, in
// document order, joined). Such a point outlives a relayout of the same
// tree, so a selection stays put when the page is laid out again.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "layout.h"

namespace standin {

struct TextPoint {
  const Node* node = nullptr;
  size_t offset = 0;
  bool operator==(const TextPoint&) const = default;
};

// A point resolved in one layout: a Text fragment and a code point in its run.
struct FragmentPoint {
  size_t fragment = 0;
  size_t offset = 0;
  auto operator<=>(const FragmentPoint&) const = default;
};

bool IsTextFragment(const LayoutFragment& fragment);

// Where a point lies in this layout; none when its element shows no text.
// An offset past the element's text is taken as its end.
std::optional<FragmentPoint> Resolve(const LayoutResult& layout, const TextPoint& point);
TextPoint PointOf(const LayoutResult& layout, const FragmentPoint& point);

// The first and the last point of the page's text; none without text.
std::optional<FragmentPoint> TextStart(const LayoutResult& layout);
std::optional<FragmentPoint> TextEnd(const LayoutResult& layout);

// The point nearest to a document position: on the run under it, else the
// nearest run of that line, else the nearest line. None without text.
std::optional<FragmentPoint> PointAt(const LayoutResult& layout, TextMeasurer& measurer, int docX, int docY);
// True when the position is over a run of text.
bool OverText(const LayoutResult& layout, int docX, int docY);

// The boundary nearest to x (relative to the run's left edge) in a run.
size_t OffsetAtX(TextMeasurer& measurer, std::string_view text, const FontSpec& font, int x);
// The x of a code point boundary, relative to the run's left edge.
int XOfOffset(TextMeasurer& measurer, std::string_view text, const FontSpec& font, size_t offset);

// Words, as a double click takes them: a run of letters and digits, a run of
// ideographs (kana, hangul and CJK ideographs each a run of their own kind),
// a run of spaces, or one mark of punctuation. [start, end) in code points.
std::pair<size_t, size_t> WordAt(std::string_view text, size_t offset);
// Where Ctrl+Right and Ctrl+Left go: the start of the next word (past the
// spaces after this one), the start of this or the previous word.
size_t NextWordStart(std::string_view text, size_t offset);
size_t PreviousWordStart(std::string_view text, size_t offset);

// The word around a point, and the paragraph (the runs of its block).
std::pair<FragmentPoint, FragmentPoint> WordAround(const LayoutResult& layout, const FragmentPoint& point);
std::pair<FragmentPoint, FragmentPoint> ParagraphAround(const LayoutResult& layout, const FragmentPoint& point);

// A point moved by one code point (or one word) left or right, crossing from
// run to run; to the start or end of its line (Home, End).
FragmentPoint StepPoint(const LayoutResult& layout, const FragmentPoint& point, bool forward, bool byWord);
FragmentPoint LineEdge(const LayoutResult& layout, const FragmentPoint& point, bool end);

// The text from one point to a later one as laid out: runs of one line
// joined, lines of one block joined as they broke (at a space, at a forced
// break by a line break, or between two ideographs), blocks by a line
// break, cells of one row by a tab; with paragraphs, a paragraph (<p>) set
// off by an empty line, as scripts read a selection.
std::string TextBetween(const LayoutResult& layout, const FragmentPoint& from, const FragmentPoint& to,
                        bool paragraphs = false);

// The text an element shows as laid out (what scripts read as innerText):
// its runs joined as TextBetween joins them, a paragraph (<p>) set off from
// what is around it by an empty line; what is hidden is left out.
std::string RenderedText(const LayoutResult& layout, const Node& element);

// The document rectangle of a point's caret (1 px wide, the run's height).
Rect CaretAt(const LayoutResult& layout, TextMeasurer& measurer, const FragmentPoint& point);

}  // namespace standin
