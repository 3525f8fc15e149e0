// The text of a laid-out page as a reader selects it: see page_text.h.
#include "page_text.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "charset.h"

namespace standin {
namespace {

// Maps between screen positions, places in a page's text and the text itself, working on the list
// of laid-out fragments. A FragmentPoint is a fragment's index and a code point offset in it, good
// only for the layout it came from; a TextPoint counts across the runs of one node, and Resolve
// and PointOf convert between the two. A mouse position becomes a FragmentPoint in PointAt, is
// moved or widened by word, line or paragraph, and ends as a caret rectangle or as copied text. No
// state is kept between calls, and points passed in must index a fragment of the given layout.
// Offsets are in code points and are turned into bytes only to cut or measure text.
enum class CharClass { Space, Word, Han, Kana, Hangul, Mark };

// The order of the tests matters: the ideographic space 0x3000 and the full-width letters and
// digits lie inside ranges that count as Mark further down, so they must be picked out first. What
// no range claims is a Word, so "é" (0xE9) stays joined to the letters around it.
CharClass ClassOf(char32_t cp) {
  if (cp == ' ' || cp == '\t' || cp == '\n' || cp == 0xA0 || cp == 0x3000) return CharClass::Space;
  if (cp < 0x80) {
    bool alnum = (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || cp == '_';
    return alnum ? CharClass::Word : CharClass::Mark;
  }
  if ((cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
      (cp >= 0x20000 && cp <= 0x3FFFF))
    return CharClass::Han;
  if ((cp >= 0x3040 && cp <= 0x30FF) || (cp >= 0x31F0 && cp <= 0x31FF)) return CharClass::Kana;
  if ((cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0x1100 && cp <= 0x11FF)) return CharClass::Hangul;
  bool fullWidthAlnum = (cp >= 0xFF10 && cp <= 0xFF19) || (cp >= 0xFF21 && cp <= 0xFF3A) || (cp >= 0xFF41 && cp <= 0xFF5A);
  if (fullWidthAlnum) return CharClass::Word;
  if ((cp >= 0x2000 && cp <= 0x206F) || (cp >= 0x3000 && cp <= 0x303F) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
      (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0xA1 && cp <= 0xBF) || cp == 0xD7 || cp == 0xF7)
    return CharClass::Mark;
  return CharClass::Word;  // letters of other scripts
}

std::vector<char32_t> CodePoints(std::string_view text) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < text.size();) out.push_back(Utf8Next(text, i));
  return out;
}

// The next (previous) Text fragment after (before) index i; npos when none.
size_t NextText(const LayoutResult& layout, size_t i) {
  // i + 1 may wrap: given size_t(-1), the search starts at fragment 0, which TextStart relies on.
  for (size_t j = i + 1; j < layout.fragments.size(); ++j)
    if (IsTextFragment(layout.fragments[j])) return j;
  return std::string::npos;
}

size_t PreviousText(const LayoutResult& layout, size_t i) {
  // The index is tested before it is decremented, so the unsigned count stops at 0. Fragment i
  // itself is not looked at, so passing the fragment count starts at the last one.
  for (size_t j = i; j-- > 0;)
    if (IsTextFragment(layout.fragments[j])) return j;
  return std::string::npos;
}

size_t LengthOf(const LayoutFragment& fragment) { return Utf8Length(fragment.text); }

// The block a fragment's text belongs to: its nearest element laid out as a block.
class Blocks {
 public:
  // Collects the block nodes once, so that each step up the tree in Of is a hash lookup and not a
  // scan of the blocks.
  explicit Blocks(const LayoutResult& layout) {
    for (const LayoutBlock& block : layout.blocks) nodes_.insert(block.node);
  }
  // Climbs from the fragment's own node. Null means no ancestor is a block, and two such fragments
  // compare as being in the same block.
  const Node* Of(const LayoutFragment& fragment) const {
    for (const Node* node = fragment.node; node; node = node->parent)
      if (nodes_.count(node)) return node;
    return nullptr;
  }

 private:
  std::unordered_set<const Node*> nodes_;
};

// Expects a to come before b in layout order. A shared baseline is not enough: a run that starts
// further left than a does not continue its line.
bool SameLine(const LayoutFragment& a, const LayoutFragment& b) {
  return a.baseline == b.baseline && b.rect.x >= a.rect.x;
}

// What goes between two runs laid out one after the other: blocks apart by
// a line break, cells of one row by a tab, lines of one block as they
// broke (at a space, between two ideographs, or at forced breaks: a line
// break for each, empty lines too).
std::string Separator(const Blocks& blocks, const LayoutFragment& previous, const LayoutFragment& next) {
  // One newline for each forced break, none for 0. With 2 breaks and the next run in another block
  // on a lower line, the result is three newlines; within one block it is two.
  std::string forcedBreaks(previous.lineBreaks, '\n');
  if (blocks.Of(previous) != blocks.Of(next)) return forcedBreaks + (SameLine(previous, next) ? "\t" : "\n");
  if (SameLine(previous, next)) return "";
  if (previous.lineBreaks) return forcedBreaks;
  // Only a line that wrapped by itself gets here. The space it broke at is in neither run's text,
  // so it is put back; a break between two ideographs had none.
  return previous.spaceAfter ? " " : "";
}

// The run's text from byte begin to finish, no-break spaces as spaces.
void AppendRun(std::string& out, std::string_view text, size_t begin, size_t finish) {
  // Both ends must be code point boundaries, as Utf8Next decodes from begin and moves k by whole
  // characters.
  for (size_t k = begin; k < finish;) {
    char32_t cp = Utf8Next(text, k);
    AppendUtf8(out, cp == 0xA0 ? U' ' : cp);
  }
}

// Whether a paragraph inside root (a <p>; root null: anywhere) that holds
// `from` ends before `to`.
bool LeavesParagraph(const Node* from, const Node* to, const Node* root) {
  // The walk stops before root, so root being a <p> itself does not count as a paragraph being
  // left.
  for (const Node* node = from; node && node != root; node = node->parent)
    if (node->IsElement("p") && !IsInclusiveAncestor(node, to)) return true;
  return false;
}

// The separator between two runs; a paragraph inside root set off by an
// empty line when paragraphs are.
std::string SeparatorOf(const Blocks& blocks, const LayoutFragment& previous, const LayoutFragment& next,
                        bool paragraphs, const Node* root) {
  std::string separator = Separator(blocks, previous, next);
  // Only a plain line break is widened: a tab between cells or breaks already forced stay as they
  // are. Both directions are asked, since the paragraph may end before the gap or begin after it:
  // text in a <div> followed by a <p> is set apart just like the reverse.
  if (paragraphs && separator == "\n" &&
      (LeavesParagraph(previous.node, next.node, root) || LeavesParagraph(next.node, previous.node, root)))
    return "\n\n";
  return separator;
}

}  // namespace

bool IsTextFragment(const LayoutFragment& fragment) {
  return fragment.kind == LayoutFragment::Kind::Text && !fragment.text.empty();
}

// Finds the run holding a node's offset by using up the lengths of its runs in order. With runs of
// 5 and 3 characters, offset 6 gives the second run at 1, and 20 is clamped to the second run's
// end. Nothing is returned for a null node or one with no text laid out.
std::optional<FragmentPoint> Resolve(const LayoutResult& layout, const TextPoint& point) {
  if (!point.node) return std::nullopt;
  std::optional<FragmentPoint> last;
  size_t remaining = point.offset;
  for (size_t i = 0; i < layout.fragments.size(); ++i) {
    const LayoutFragment& fragment = layout.fragments[i];
    if (fragment.node != point.node || !IsTextFragment(fragment)) continue;
    size_t length = LengthOf(fragment);
    // At a boundary the earlier run wins: offset 5 is the end of the first run, not the start of
    // the second.
    if (remaining <= length) return FragmentPoint{i, remaining};
    remaining -= length;
    last = FragmentPoint{i, length};
  }
  return last;
}

// The reverse of Resolve: adds the lengths of the node's earlier runs. The start of a second run
// after 5 characters becomes 5, which Resolve then places at the end of the first, so that round
// trip can change the fragment.
TextPoint PointOf(const LayoutResult& layout, const FragmentPoint& point) {
  const LayoutFragment& target = layout.fragments[point.fragment];
  size_t offset = point.offset;
  for (size_t i = 0; i < point.fragment; ++i) {
    const LayoutFragment& fragment = layout.fragments[i];
    if (fragment.node == target.node && IsTextFragment(fragment)) offset += LengthOf(fragment);
  }
  return TextPoint{target.node, offset};
}

std::optional<FragmentPoint> TextStart(const LayoutResult& layout) {
  size_t first = NextText(layout, size_t(-1));
  if (first == std::string::npos) return std::nullopt;
  return FragmentPoint{first, 0};
}

std::optional<FragmentPoint> TextEnd(const LayoutResult& layout) {
  size_t last = PreviousText(layout, layout.fragments.size());
  if (last == std::string::npos) return std::nullopt;
  return FragmentPoint{last, LengthOf(layout.fragments[last])};
}

// A binary search over prefix widths, which relies on a longer prefix not being narrower. Whole
// prefixes are measured because a character's width can depend on its neighbours. With characters
// 10 wide, x = 15 gives boundary 1 and x = 16 gives 2; an x left of the text gives 0, and one far
// to the right gives the length.
size_t OffsetAtX(TextMeasurer& measurer, std::string_view text, const FontSpec& font, int x) {
  size_t count = Utf8Length(text), low = 0, high = count;
  while (low < high) {  // the first boundary past whose character's middle x does not reach
    size_t middle = (low + high) / 2;
    int before = measurer.Width(text.substr(0, Utf8Offset(text, middle)), font);
    int after = measurer.Width(text.substr(0, Utf8Offset(text, middle + 1)), font);
    if ((before + after) / 2 < x) low = middle + 1;
    else high = middle;
  }
  return low;
}

int XOfOffset(TextMeasurer& measurer, std::string_view text, const FontSpec& font, size_t offset) {
  return offset == 0 ? 0 : measurer.Width(text.substr(0, Utf8Offset(text, offset)), font);
}

// An exact hit test, unlike PointAt, which settles for the nearest text.
bool OverText(const LayoutResult& layout, int docX, int docY) {
  for (const LayoutFragment& fragment : layout.fragments)
    if (IsTextFragment(fragment) && fragment.rect.Contains(docX, docY)) return true;
  return false;
}

// Picks the nearest text fragment, then the nearest boundary in it. It returns nothing only when
// the layout has no text, so a click in a margin still lands somewhere.
std::optional<FragmentPoint> PointAt(const LayoutResult& layout, TextMeasurer& measurer, int docX, int docY) {
  std::optional<size_t> best;
  long long bestDy = 0, bestDx = 0;
  // Distance to the half-open range [low, high), 0 inside it. For 10 to 20, both 9 and 20 are 1
  // away. The wider type keeps far-off coordinates from overflowing.
  auto distance = [](int value, int low, int high) -> long long {
    return value < low ? (long long)low - value : value >= high ? (long long)value - high + 1 : 0;
  };
  for (size_t i = 0; i < layout.fragments.size(); ++i) {
    const LayoutFragment& fragment = layout.fragments[i];
    if (!IsTextFragment(fragment)) continue;
    long long dy = distance(docY, fragment.rect.y, fragment.rect.Bottom());
    long long dx = distance(docX, fragment.rect.x, fragment.rect.Right());
    // Vertical distance decides first, so a point beside a short line stays on that line even if
    // text on another line is closer sideways. On a full tie the earlier fragment is kept.
    if (!best || dy < bestDy || (dy == bestDy && dx < bestDx)) {
      best = i;
      bestDy = dy;
      bestDx = dx;
    }
  }
  if (!best) return std::nullopt;
  const LayoutFragment& fragment = layout.fragments[*best];
  return FragmentPoint{*best, OffsetAtX(measurer, fragment.text, fragment.font, docX - fragment.rect.x)};
}

// The code point range of the run of one class around offset. In "go home", offset 2 gives the
// space alone, [2, 3).
std::pair<size_t, size_t> WordAt(std::string_view text, size_t offset) {
  std::vector<char32_t> points = CodePoints(text);
  if (points.empty()) return {0, 0};
  // An offset at or past the end takes the last character, so the end of "go home" still gives
  // "home", [3, 7).
  size_t at = std::min(offset, points.size() - 1);
  CharClass kind = ClassOf(points[at]);
  // Punctuation is not grouped: each mark is a word of its own.
  if (kind == CharClass::Mark) return {at, at + 1};
  size_t start = at, end = at + 1;
  while (start > 0 && ClassOf(points[start - 1]) == kind) --start;
  while (end < points.size() && ClassOf(points[end]) == kind) ++end;
  return {start, end};
}

// Leaves the word at offset, then skips the spaces after it: in "go home", 0 leads to 3 and 3 to
// the end, 7. Starting on a space, only the spaces are skipped.
size_t NextWordStart(std::string_view text, size_t offset) {
  std::vector<char32_t> points = CodePoints(text);
  size_t at = std::min(offset, points.size());
  if (at < points.size() && ClassOf(points[at]) != CharClass::Space) at = WordAt(text, at).second;
  while (at < points.size() && ClassOf(points[at]) == CharClass::Space) ++at;
  return at;
}

// Skips spaces to the left first, then goes to the start of the word before them: in "go home", 7
// leads to 3, and 3 leads to 0.
size_t PreviousWordStart(std::string_view text, size_t offset) {
  std::vector<char32_t> points = CodePoints(text);
  size_t at = std::min(offset, points.size());
  while (at > 0 && ClassOf(points[at - 1]) == CharClass::Space) --at;
  if (at == 0) return 0;
  // at is a boundary, so the character to its left, at - 1, is the one whose word is wanted.
  return WordAt(text, at - 1).first;
}

// The word is looked for in the point's own fragment only and does not reach into neighbouring
// runs.
std::pair<FragmentPoint, FragmentPoint> WordAround(const LayoutResult& layout, const FragmentPoint& point) {
  auto [start, end] = WordAt(layout.fragments[point.fragment].text, point.offset);
  return {FragmentPoint{point.fragment, start}, FragmentPoint{point.fragment, end}};
}

// Widens from the point's fragment in both directions while the neighbouring text belongs to the
// same block. It stops at the first text of another block, so a nested block bounds the range even
// if the outer block's text goes on after it.
std::pair<FragmentPoint, FragmentPoint> ParagraphAround(const LayoutResult& layout, const FragmentPoint& point) {
  Blocks blocks(layout);
  const Node* block = blocks.Of(layout.fragments[point.fragment]);
  size_t first = point.fragment, last = point.fragment;
  for (size_t i = PreviousText(layout, first); i != std::string::npos && blocks.Of(layout.fragments[i]) == block;
       i = PreviousText(layout, i))
    first = i;
  for (size_t i = NextText(layout, last); i != std::string::npos && blocks.Of(layout.fragments[i]) == block;
       i = NextText(layout, i))
    last = i;
  return {FragmentPoint{first, 0}, FragmentPoint{last, LengthOf(layout.fragments[last])}};
}

// Moves by one character or word, passing into the neighbouring text fragment at a run's edge. At
// the text's very start or end the point comes back unchanged, which DeleteInPage uses to tell
// that nothing lies before the caret.
FragmentPoint StepPoint(const LayoutResult& layout, const FragmentPoint& point, bool forward, bool byWord) {
  const std::string_view text = layout.fragments[point.fragment].text;
  size_t length = Utf8Length(text);
  if (forward) {
    if (point.offset < length) return {point.fragment, byWord ? NextWordStart(text, point.offset) : point.offset + 1};
    size_t next = NextText(layout, point.fragment);
    if (next == std::string::npos) return point;
    const std::string_view nextText = layout.fragments[next].text;
    // Enters the next run past its first character, because the end of one run and the start of
    // the next count as a single stop. From the end of "ab", a step right into "cd" gives offset
    // 1, not 0.
    return {next, byWord ? NextWordStart(nextText, 0) : std::min<size_t>(1, Utf8Length(nextText))};
  }
  if (point.offset > 0) return {point.fragment, byWord ? PreviousWordStart(text, point.offset) : point.offset - 1};
  size_t previous = PreviousText(layout, point.fragment);
  if (previous == std::string::npos) return point;
  const std::string_view previousText = layout.fragments[previous].text;
  size_t previousLength = Utf8Length(previousText);
  // The mirror case: from the start of "cd" a step left gives offset 1 in "ab". Text fragments are
  // never empty, so the subtraction cannot wrap. DeleteInPage adds the 1 back to reach that run's
  // end.
  return {previous, byWord ? PreviousWordStart(previousText, previousLength) : previousLength - 1};
}

FragmentPoint LineEdge(const LayoutResult& layout, const FragmentPoint& point, bool end) {
  size_t at = point.fragment;
  while (true) {
    size_t next = end ? NextText(layout, at) : PreviousText(layout, at);
    if (next == std::string::npos) break;
    // SameLine needs the earlier fragment first, so the pair is swapped when walking backwards.
    const LayoutFragment& a = layout.fragments[end ? at : next];
    const LayoutFragment& b = layout.fragments[end ? next : at];
    if (!SameLine(a, b)) break;
    at = next;
  }
  return {at, end ? LengthOf(layout.fragments[at]) : 0};
}

// The text from one point to a later one, cut at both ends. Equal or reversed points give an empty
// string, so callers must order them first, as PageRange does.
std::string TextBetween(const LayoutResult& layout, const FragmentPoint& from, const FragmentPoint& to,
                        bool paragraphs) {
  std::string out;
  if (to <= from) return out;
  Blocks blocks(layout);
  const LayoutFragment* previous = nullptr;
  for (size_t i = from.fragment; i <= to.fragment && i < layout.fragments.size(); ++i) {
    const LayoutFragment& fragment = layout.fragments[i];
    if (!IsTextFragment(fragment)) continue;
    std::string_view text = fragment.text;
    size_t begin = i == from.fragment ? Utf8Offset(text, from.offset) : 0;
    size_t finish = i == to.fragment ? Utf8Offset(text, to.offset) : text.size();
    // A run that gives no characters must not add a separator either: a selection that starts at
    // the end of one line and covers the next has no leading line break.
    if (begin >= finish) continue;
    if (previous) out += SeparatorOf(blocks, *previous, fragment, paragraphs, nullptr);
    AppendRun(out, text, begin, finish);
    previous = &fragment;
  }
  return out;
}

// Joins the runs inside element, with paragraphs always set apart. Passing element as the root
// keeps a <p> that is element itself, or lies around it, from counting.
std::string RenderedText(const LayoutResult& layout, const Node& element) {
  std::string out;
  Blocks blocks(layout);
  const LayoutFragment* previous = nullptr;
  for (const LayoutFragment& fragment : layout.fragments) {
    if (!IsTextFragment(fragment) || !IsInclusiveAncestor(&element, fragment.node)) continue;
    if (previous) out += SeparatorOf(blocks, *previous, fragment, true, &element);
    AppendRun(out, fragment.text, 0, fragment.text.size());
    previous = &fragment;
  }
  return out;
}

// The rectangle is as tall as its fragment, not its line. The Up and Down keys probe just above
// its top and at its bottom to find the neighbouring line.
Rect CaretAt(const LayoutResult& layout, TextMeasurer& measurer, const FragmentPoint& point) {
  const LayoutFragment& fragment = layout.fragments[point.fragment];
  int x = fragment.rect.x + XOfOffset(measurer, fragment.text, fragment.font, point.offset);
  return Rect{x, fragment.rect.y, 1, fragment.rect.height};
}

}  // namespace standin
