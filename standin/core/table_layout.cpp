// Tables (rows of cells in columns sized by their content) and the
// intrinsic widths that tables, floats, inline-blocks and absolutely
// positioned boxes are sized by. Part of LayoutBuilder (layout_builder.h).
#include <algorithm>
#include <cstdint>

#include "ascii.h"
#include "layout_builder.h"

namespace standin {

namespace {

// The margin, border and padding of one side in px (percentages count 0 here).
int SideExtras(const ComputedStyle& style, int side, bool margins) {
  // Only the border goes in as it stands: a negative padding or margin counts as 0, so it can't
  // make a box measure narrower than its content.
  int extra = style.borderWidth[side] + std::max(0, style.padding[side].Resolve(0));
  if (margins) extra += std::max(0, style.margin[side].Resolve(0));
  return extra;
}

// Horizontal margins, borders and padding in px.
int HorizontalExtras(const ComputedStyle& style, bool margins) {
  // Sides run top, right, bottom, left from 0, so 1 and 3 are the right and left ones.
  return SideExtras(style, 1, margins) + SideExtras(style, 3, margins);
}

bool IsRowGroup(Display display) { return display == Display::TableRowGroup; }

// raw with its white space collapsed (as CollapseWhitespace), a slice of raw
// when it has none to collapse but at its ends, else made in scratch.
std::string_view Collapsed(std::string_view raw, std::string& scratch) {
  // The result points into raw or into scratch, so it holds only while raw lives and until scratch
  // is written again.
  size_t first = 0, last = raw.size();
  while (first < last && IsAsciiSpace(raw[first])) ++first;
  while (last > first && IsAsciiSpace(raw[last - 1])) --last;
  std::string_view inner = raw.substr(first, last - first);
  bool plain = true;
  // Reading inner[i + 1] stays in range: the trimming above leaves a last character that is not a
  // space, so a space has one after it.
  for (size_t i = 0; i < inner.size() && plain; ++i)
    plain = !IsAsciiSpace(inner[i]) || (inner[i] == ' ' && !IsAsciiSpace(inner[i + 1]));
  if (plain) return inner;
  CollapseWhitespaceInto(inner, scratch);
  return scratch;
}

}  // namespace

// The narrowest and widest the element's content can be laid out in: the
// longest word (or image, or unbreakable run) and the widest line without
// breaks.
void LayoutBuilder::IntrinsicWidths(const Node& element, int depth, int* minWidth, int* maxWidth) {
  // Results are kept per element because the same content is asked about repeatedly: TableWidths
  // and LayoutTable both go through ColumnWidths, which measures the cells here.
  if (const std::pair<int, int>* known = intrinsic_.Find(&element)) {
    *minWidth = known->first;
    *maxWidth = known->second;
    return;
  }
  const ComputedStyle& style = styles_.Of(&element);
  // A flex column is not taken here: its children go through the walk below.
  if (style.flex && (style.flexDirection == FlexDirection::Row || style.flexDirection == FlexDirection::RowReverse)) {
    FlexIntrinsicWidths(element, style, depth, minWidth, maxWidth);
    intrinsic_[&element] = std::pair(*minWidth, *maxWidth);
    return;
  }
  // One pass measures both widths: line grows until a forced break, word until a place where a
  // line may break. With 8 px characters and spaces, "ab cde" gives a line of 48 and a widest word
  // of 24.
  struct Walk {
    LayoutBuilder& builder;
    int line = 0;      // the line being measured without breaks
    int widest = 0;    // the widest finished line
    int narrowest = 0; // the widest piece that cannot break
    int word = 0;      // the word being measured across elements
    void EndLine() {
      widest = std::max(widest, line);
      line = 0;
    }
    void EndWord() {
      narrowest = std::max(narrowest, word);
      word = 0;
    }
  } walk{*this};
  const ComputedStyle* elementStyle = &style;
  // Adds one run of text to the walk. It leaves the last word open when no space follows, so "foo"
  // and a "bar" in the next inline element count as one unbreakable piece.
  auto text = [&](std::string_view raw, const ComputedStyle& textStyle) {
    FontSpec font = textStyle.Font();
    bool keep = textStyle.whiteSpace == WhiteSpace::Pre || textStyle.whiteSpace == WhiteSpace::PreWrap;
    bool nowrap = textStyle.whiteSpace == WhiteSpace::Pre || textStyle.whiteSpace == WhiteSpace::NoWrap;
    if (keep) {
      size_t start = 0;
      // The test is <= so that an empty last piece still ends the loop normally: with no newline
      // left, end becomes raw.size() and start moves one past it.
      while (start <= raw.size()) {
        size_t end = raw.find('\n', start);
        if (end == std::string_view::npos) end = raw.size();
        int width = WidthOf(std::string_view(raw).substr(start, end - start), font);
        walk.line += width;
        if (nowrap) walk.word += width;
        else walk.narrowest = std::max(walk.narrowest, width);
        // Only a newline closes the line. What follows the last one stays open for the inline
        // content after this text.
        if (end < raw.size()) {
          walk.EndWord();
          walk.EndLine();
        }
        start = end + 1;
      }
      return;
    }
    // collapsed_ is shared scratch space, so all must be used up before the next text is measured.
    const std::string_view all = Collapsed(raw, collapsed_);
    // Collapsed drops the spaces at both ends, so whether there were some has to be read from raw.
    bool leading = !raw.empty() && IsAsciiSpace(raw.front()), trailing = !raw.empty() && IsAsciiSpace(raw.back());
    if (all.empty()) {
      // White space alone is worth one space, and nothing at the start of a line.
      if (leading && walk.line > 0) walk.line += MetricsOf(font).space;
      if (!nowrap) walk.EndWord();
      return;
    }
    const int whole = WidthOf(all, font);
    // A leading space counts only when something is already on the line, a trailing one always.
    // With 8 px characters and spaces, " foo " adds 32 to an empty line and 40 to one that has
    // content.
    walk.line += whole + ((leading && walk.line > 0) ? MetricsOf(font).space : 0) +
                 (trailing ? MetricsOf(font).space : 0);
    if (nowrap) {
      walk.word += whole;
      return;
    }
    // The words, and every CJK character on its own; a text no wider than
    // the widest piece so far adds no wider one.
    if (leading) walk.EndWord();
    // This shortcut saves measuring each word. It needs word to be 0 and no space at either end,
    // since otherwise a piece from an earlier element could join the first word and become wider
    // than whole.
    if (!trailing && !leading && walk.word == 0 && whole <= walk.narrowest) {
      // The last word is still measured because the next element may continue it. For "ab cde"
      // with 8 px characters, word becomes 24.
      size_t lastSpace = all.rfind(' ');
      walk.word = lastSpace == std::string_view::npos ? whole : WidthOf(all.substr(lastSpace + 1), font);
      return;
    }
    size_t pieceStart = 0, i = 0;
    // Adds the piece from pieceStart to end to the open word without closing it, so a word begun
    // in an earlier element goes on growing.
    auto flush = [&](size_t end) {
      if (end > pieceStart) walk.word += WidthOf(all.substr(pieceStart, end - pieceStart), font);
    };
    while (i < all.size()) {
      if (all[i] == ' ') {
        flush(i);
        walk.EndWord();
        pieceStart = ++i;
        continue;
      }
      size_t start = i;
      char32_t codePoint = Utf8Next(all, i);
      // The text before the character is closed first, then the character is closed as a piece of
      // its own. With 8 px Latin and 16 px CJK characters, "ab", one ideograph and "c" give pieces
      // of 16 and 16, and leave 8 open.
      if (IsCjkBreakable(codePoint)) {
        flush(start);
        walk.EndWord();
        walk.word = WidthOf(all.substr(start, i - start), font);
        walk.EndWord();
        pieceStart = i;
      }
    }
    flush(all.size());
    if (trailing) walk.EndWord();
  };

  // The element's children, and the children of its inline descendants,
  // with their own walk of the tree (an explicit stack, bounded in depth).
  std::vector<IntrinsicFrame> stack = spareFrames_.Take();
  stack.push_back({&element, 0, elementStyle});
  // Generated content is measured in document order, before the children here and after them
  // below, because it can join the words next to it.
  if (const ComputedStyle* before = styles_.Before(&element)) text(before->content, *before);
  while (!stack.empty()) {
    // This reference is dead once the stack grows, since push_back may move the frames. That is
    // why next is advanced before the push and the loop continues right after it.
    IntrinsicFrame& frame = stack.back();
    if (frame.next == frame.node->children.size()) {
      // The element's own edges are left out here; callers such as ColumnWidths add them.
      if (frame.node != &element) walk.line += SideExtras(*frame.style, 1, true);  // an inline's right edge
      stack.pop_back();
      continue;
    }
    const Node& child = *frame.node->children[frame.next++];
    if (child.type == Node::Type::Text) {
      text(child.text, *frame.style);
      continue;
    }
    if (!child.IsElement()) continue;
    const ComputedStyle& childStyle = styles_.Of(&child);
    // Open inline elements count towards the depth, as the stack holds one frame for each. A child
    // at the limit adds no width, though text directly inside an element already on the stack is
    // still measured.
    if (childStyle.display == Display::None || childStyle.IsOutOfFlow() ||
        depth + int(stack.size()) >= kMaxLayoutDepth)
      continue;
    if (child.IsElement("br")) {
      walk.EndWord();
      walk.EndLine();
      continue;
    }
    ControlKind kind;
    bool replaced = child.IsElement("img") || ControlKindOf(child, &kind);
    if (replaced) {
      Item item;
      InlineState state{&childStyle, &child, nullptr, Color{}, 0, 0, 0, 0};
      // The item is built just to learn its width, which counts both as part of the line and as an
      // unbreakable piece.
      AtomicFor(child, childStyle, state, 0, &item);
      walk.EndWord();
      walk.line += item.width;
      walk.narrowest = std::max(walk.narrowest, item.width);
      continue;
    }
    bool blockLevel = childStyle.display != Display::Inline;
    if (!blockLevel) {
      // The left edge goes on when the inline element opens and the right edge when its frame is
      // popped, so an element split over several children is charged once.
      walk.line += SideExtras(childStyle, 3, true);  // its left edge
      stack.push_back({&child, 0, &childStyle});
      continue;
    }
    // A box of its own: an explicit width, or its content's widths.
    int childMin = 0, childMax = 0;
    if (childStyle.display == Display::Table) {
      childMin = childMax = 0;
      TableWidths(child, depth + 1, &childMin, &childMax);
    } else if (childStyle.display == Display::TableRow || IsRowGroup(childStyle.display)) {
      // A row outside a table's own layout: its cells side by side.
      for (const auto& cell : child.children) {
        if (!cell->IsElement()) continue;
        int cellMin = 0, cellMax = 0;
        IntrinsicWidths(*cell, depth + 2, &cellMin, &cellMax);
        const int extras = HorizontalExtras(styles_.Of(cell.get()), false);
        childMin += cellMin + extras;
        childMax += cellMax + extras;
      }
    } else {
      // The recursion takes a stack of its own from spareFrames_, so the frames of this walk are
      // untouched.
      IntrinsicWidths(child, depth + 1, &childMin, &childMax);
    }
    if (childStyle.width.unit == Length::Unit::Px) {
      int width = childStyle.width.Resolve(0);
      // The extras come off here because they are added back below. A border-box width of 100 with
      // 22 px of border and padding gives 78, and 100 again with the extras, plus any margins.
      if (childStyle.boxSizing == BoxSizing::BorderBox) width -= HorizontalExtras(childStyle, false);
      childMin = childMax = std::max(0, width);
    }
    // max-width limits the widest width alone; the next line lifts it back to childMin, so a
    // max-width below the longest word has no effect beyond that word.
    if (childStyle.maxWidth.unit == Length::Unit::Px) childMax = std::min(childMax, childStyle.maxWidth.Resolve(0));
    childMax = std::max(childMin, childMax);
    const int extras = HorizontalExtras(childStyle, true);
    if (childStyle.display == Display::InlineBlock || childStyle.IsFloating()) {
      // Beside the text around it.
      walk.EndWord();
      walk.line += childMax + extras;
      walk.narrowest = std::max(walk.narrowest, childMin + extras);
      continue;
    }
    // A block ends the line before it and competes as a line of its own. Since line is 0
    // afterwards, the text that follows starts afresh.
    walk.EndWord();
    walk.EndLine();
    walk.widest = std::max(walk.widest, childMax + extras);
    walk.narrowest = std::max(walk.narrowest, childMin + extras);
  }
  spareFrames_.Give(stack);
  if (const ComputedStyle* after = styles_.After(&element)) text(after->content, *after);
  // The last word and line are still open here and would be missed without these calls.
  walk.EndWord();
  walk.EndLine();
  *minWidth = walk.narrowest;
  *maxWidth = std::max(walk.widest, walk.narrowest);
  intrinsic_[&element] = std::pair(*minWidth, *maxWidth);
}

// ---- Tables ------------------------------------------------------------------------

// The rows of a table (directly or in its row groups) and their cells by column.
void LayoutBuilder::TableGrid(const Node& table, std::vector<const Node*>* rows,
                              std::vector<std::vector<TableCell>>* grid, int* columns) {
  // Rows come out in document order, whether direct children or one level down in a row group. The
  // lists are appended to, so callers pass them in empty.
  for (const auto& child : table.children) {
    if (!child->IsElement()) continue;
    Display display = styles_.Of(child.get()).display;
    if (display == Display::TableRow) rows->push_back(child.get());
    else if (IsRowGroup(display))
      for (const auto& row : child->children)
        if (row->IsElement() && styles_.Of(row.get()).display == Display::TableRow) rows->push_back(row.get());
  }
  *columns = 0;
  // A row without cells still gets an entry, which keeps grid[r] and (*rows)[r] the same row;
  // LayoutTable relies on that.
  for (const Node* row : *rows) {
    std::vector<TableCell> cells;
    cells.reserve(row->children.size());
    int column = 0;
    for (const auto& child : row->children) {
      if (!child->IsElement() || styles_.Of(child.get()).display != Display::TableCell) continue;
      // The lower limit of 1 matters beyond layout: ColumnWidths divides by the span.
      int span = std::clamp(IntegerAttr(*child, "colspan", 100), 1, 100);
      // No row reaches past 1000 columns. A cell with span 100 at column 950 would end at 1050, so
      // it and the rest of its row are left out.
      if (column + span > 1000) break;
      cells.push_back(TableCell{child.get(), column, span});
      column += span;
    }
    *columns = std::max(*columns, column);
    grid->push_back(std::move(cells));
  }
}

// The narrowest and widest each column can be: its cells' intrinsic widths
// (with their padding and borders), a cell's px width as its widest.
void LayoutBuilder::ColumnWidths(const std::vector<std::vector<TableCell>>& grid, int columns, int depth,
                                 std::vector<int>* minimum, std::vector<int>* maximum) {
  minimum->assign(size_t(columns), 0);
  maximum->assign(size_t(columns), 0);
  // The order matters: a spanning cell adds only what its columns still lack. If single cells made
  // two columns 30 and 40 wide, a spanning cell of 101 lacks 31: each column gets 15 and the last
  // the odd 1, giving 45 and 56.
  for (int pass = 0; pass < 2; ++pass)  // single-column cells first, then the spanning ones
    for (const auto& cells : grid)
      for (const TableCell& cell : cells) {
        if ((cell.span == 1) != (pass == 0)) continue;
        const ComputedStyle& cellStyle = styles_.Of(cell.node);
        int cellMin = 0, cellMax = 0;
        IntrinsicWidths(*cell.node, depth + 1, &cellMin, &cellMax);
        const int extras = HorizontalExtras(cellStyle, false);
        cellMin += extras;
        cellMax += extras;
        if (cellStyle.width.unit == Length::Unit::Px) {
          // A px width sets how wide the cell wants to be but can't push it below its content. A
          // content-box width of 50 with 12 px of extras asks for 62; if cellMin is 80, the result
          // is 80.
          int width = cellStyle.width.Resolve(0) + (cellStyle.boxSizing == BoxSizing::BorderBox ? 0 : extras);
          cellMax = std::max(cellMin, width);
        }
        int spanMin = 0, spanMax = 0;
        for (int k = cell.column; k < cell.column + cell.span && k < columns; ++k) {
          spanMin += (*minimum)[size_t(k)];
          spanMax += (*maximum)[size_t(k)];
        }
        int extraMin = std::max(0, cellMin - spanMin), extraMax = std::max(0, cellMax - spanMax);
        for (int k = cell.column; k < cell.column + cell.span && k < columns; ++k) {
          (*minimum)[size_t(k)] += extraMin / cell.span;
          (*maximum)[size_t(k)] += extraMax / cell.span;
        }
        int last = std::min(columns, cell.column + cell.span) - 1;
        if (last >= 0) {
          (*minimum)[size_t(last)] += extraMin % cell.span;
          (*maximum)[size_t(last)] += extraMax % cell.span;
        }
      }
  // Spanning cells can raise a minimum above its maximum. Take columns with minimums 10 and 0 and
  // maximums 100 and 0: a spanning cell of 60 both ways makes the minimums 35 and 25 but adds
  // nothing to the maximums, so the second is raised to 25 here. LayoutTable needs this when it
  // shares out the difference.
  for (int k = 0; k < columns; ++k) (*maximum)[size_t(k)] = std::max((*maximum)[size_t(k)], (*minimum)[size_t(k)]);
}

LayoutBuilder::TableSpacing LayoutBuilder::Spacing(const ComputedStyle& table,
                                                  const std::vector<std::vector<TableCell>>& grid) const {
  if (!table.borderCollapse) {
    const int spacing = std::clamp(table.borderSpacing, 0, 1000);
    return TableSpacing{spacing, spacing};
  }
  // With collapsed borders the spacing is zero or negative, so neighbouring cells overlap by the
  // widest cell border and their borders fall on the same pixels.
  int shared = 0;
  for (const auto& row : grid)
    for (const TableCell& cell : row)
      for (int width : styles_.Of(cell.node).borderWidth) shared = std::max(shared, std::min(width, 1000));
  // The narrowest of the table's four borders limits the overlap at the edge, so cells don't reach
  // past the border on any side.
  const int tableBorder = *std::min_element(std::begin(table.borderWidth), std::end(table.borderWidth));
  return TableSpacing{-std::min(shared, tableBorder), -shared};
}

void LayoutBuilder::TableWidths(const Node& table, int depth, int* minWidth, int* maxWidth) {
  std::vector<const Node*> rows;
  std::vector<std::vector<TableCell>> grid;
  int columns = 0;
  TableGrid(table, &rows, &grid, &columns);
  std::vector<int> minimum, maximum;
  ColumnWidths(grid, columns, depth, &minimum, &maximum);
  const TableSpacing spacing = Spacing(styles_.Of(&table), grid);
  // Three columns with a spacing of 2 need 2 * 2 + 2 * 2 = 8 px besides the columns. The table's
  // own border and padding are not included; IntrinsicWidths adds them.
  const int fixed = 2 * spacing.edge + spacing.gap * (columns - 1);
  *minWidth = std::max(0, fixed);
  *maxWidth = std::max(0, fixed);
  for (int k = 0; k < columns; ++k) {
    *minWidth += minimum[size_t(k)];
    *maxWidth += maximum[size_t(k)];
  }
}

// Lays out a table's caption and rows at (x, y) in its box's content width,
// the rows stretched to targetHeight when it is more than they need (-1:
// none); returns the height, and the width it took in outWidth.
int LayoutBuilder::LayoutTable(Flow& flow, const Node& table, const ComputedStyle& style, const InlineState& state,
                               int x, int y, int width, int targetHeight, int depth, int* outWidth) {
  std::vector<const Node*> rows;
  std::vector<std::vector<TableCell>> grid;
  int columns = 0;
  TableGrid(table, &rows, &grid, &columns);
  std::vector<int> minimum, maximum;
  ColumnWidths(grid, columns, depth, &minimum, &maximum);
  const TableSpacing spacing = Spacing(style, grid);
  const int horizontal = HorizontalExtras(style, false);
  // 64 bits keep the sums and the products in the column shares below from overflowing.
  const int64_t fixed = 2 * int64_t(spacing.edge) + int64_t(spacing.gap) * (columns - 1);
  int64_t minSum = 0, maxSum = 0;
  for (int k = 0; k < columns; ++k) {
    minSum += minimum[size_t(k)];
    maxSum += maximum[size_t(k)];
  }
  // The table's width: as given (a border box), or as wide as its content
  // wants within the room.
  int64_t tableWidth;
  if (!style.width.IsAuto()) {
    tableWidth = std::max<int64_t>(0, style.width.Resolve(flow.width) - horizontal);
  } else {
    tableWidth = std::min<int64_t>(width, maxSum + fixed);
  }
  // Whatever width is asked for, the table stays wide enough for each column's minimum.
  tableWidth = std::max<int64_t>({tableWidth, minSum + fixed, 0});
  const int64_t inner = std::max<int64_t>(0, tableWidth - fixed);
  std::vector<int> columnWidths(size_t(columns), 0);
  if (columns > 0) {
    // With room to spare, columns grow in proportion to their maximums: 100 and 300 in 600 become
    // 150 and 450. With less, each gets its minimum plus a share of the rest by how much more it
    // wants: minimums 50 and 100 with those maximums in 275 become 75 and 200.
    int64_t used = 0;
    for (size_t k = 0; k < columnWidths.size(); ++k) {
      int64_t w;
      if (inner >= maxSum)
        w = maxSum == 0 ? inner / columns : maximum[k] + (inner - maxSum) * maximum[k] / maxSum;
      else if (maxSum > minSum)
        w = minimum[k] + (inner - minSum) * (maximum[k] - minimum[k]) / (maxSum - minSum);
      else
        w = minimum[k];
      columnWidths[k] = int(w);
      used += w;
    }
    // The divisions round down, so the last column takes the pixels left over: 100 split evenly
    // over three empty columns is 33, 33 and 34.
    if (inner >= minSum) columnWidths.back() += int(inner - used);
  }

  int rowY = y;
  // The caption above the rows.
  for (const auto& child : table.children)
    if (child->IsElement() && styles_.Of(child.get()).display == Display::TableCaption) {
      MarginState margins;
      Flow captionFlow;
      captionFlow.x = x;
      captionFlow.y = rowY;
      captionFlow.width = int(tableWidth);
      captionFlow.margins = &margins;
      captionFlow.floats = flow.floats;
      captionFlow.style = &style;
      PlaceBlock(captionFlow, *child, styles_.Of(child.get()), state, depth + 1);
      // Pending margins must be settled before y is read, or the rows would start too high.
      Resolve(captionFlow);
      rowY = captionFlow.y;
    }
  rowY += spacing.edge;
  struct Placed {
    // An index, not a pointer: result_.blocks grows while the content is laid out and may move.
    size_t block;
    Marks content, contentEnd;  // what the cell's content added
    int contentHeight;
    int baseline;
    VerticalAlign align;
  };
  std::vector<Placed> placed;
  // Each row as laid out, for a table taller than its rows.
  struct PlacedRow {
    size_t block;
    Marks start, end;
    std::vector<Placed> cells;
  };
  std::vector<PlacedRow> placedRows;
  for (size_t r = 0; r < grid.size() && !stopped_; ++r) {
    const ComputedStyle& rowStyle = styles_.Of(rows[r]);
    // Marked before the row's block is added, so that moving this range later takes the row's box
    // and its cells along with the content.
    const Marks rowStart = Mark();
    size_t rowIndex = result_.blocks.size();
    LayoutBlock rowBlock;
    rowBlock.node = rows[r];
    // The height is filled in once the row's cells have been laid out.
    rowBlock.rect = Rect{x, rowY, int(tableWidth), 0};
    rowBlock.background = rowStyle.visible ? rowStyle.background : Color{0, 0, 0, 0};
    rowBlock.layer = state.layer;
    rowBlock.clip = clip_;
    result_.blocks.push_back(rowBlock);
    int rowHeight = SpecifiedRowHeight(rowStyle);
    placed.clear();
    int cellX = x + spacing.edge;
    int column = 0;
    for (const TableCell& cell : grid[r]) {
      for (; column < cell.column; ++column) cellX += columnWidths[size_t(column)] + spacing.gap;
      // A spanning cell also covers the gaps inside it: columns of 50 and 60 with a gap of 2 make
      // 112, and with a gap of -1 make 109.
      int cellWidth = spacing.gap * (cell.span - 1);
      for (int k = cell.column; k < cell.column + cell.span && k < columns; ++k) cellWidth += columnWidths[size_t(k)];
      const ComputedStyle& cellStyle = styles_.Of(cell.node);
      Placed entry;
      entry.block = result_.blocks.size();
      LayoutBlock cellBlock;
      cellBlock.node = cell.node;
      cellBlock.rect = Rect{cellX, rowY, cellWidth, 0};
      cellBlock.background = cellStyle.visible ? cellStyle.background : Color{0, 0, 0, 0};
      cellBlock.borders = AddBorders(cellStyle, *cell.node, state.opacity * cellStyle.opacity);
      cellBlock.layer = state.layer;
      cellBlock.clip = clip_;
      result_.blocks.push_back(cellBlock);
      int border[4], padding[4];
      for (int side = 0; side < 4; ++side) {
        border[side] = cellStyle.borderWidth[side];
        // Percentages count here, against the cell's width, although the column widths were
        // measured with them as 0. The content can thus get less room than measured, and its width
        // is held at 0 or more below.
        padding[side] = std::max(0, cellStyle.padding[side].Resolve(cellWidth));
      }
      MarginState margins;
      // Each cell has its own floats, so they don't push aside content in its neighbours.
      FloatContext floats;
      Flow cellFlow;
      cellFlow.items = spareLines_.Take();
      cellFlow.x = cellX + border[3] + padding[3];
      cellFlow.y = rowY + border[0] + padding[0];
      cellFlow.width = std::max(0, cellWidth - border[1] - border[3] - padding[1] - padding[3]);
      cellFlow.margins = &margins;
      cellFlow.floats = &floats;
      cellFlow.style = &cellStyle;
      cellFlow.element = cell.node;
      cellFlow.bodyOrCell = true;
      // Marked after the cell's own box is added, so vertical alignment moves the content and
      // leaves the box in place.
      entry.content = Mark();
      InlineState cellState{&cellStyle, cell.node, state.link, Color{0, 0, 0, 0}, 0, 0, 0, state.layer};
      cellState.opacity = state.opacity;
      LayOutChildren(cellFlow, *cell.node, cellState, depth + 1);
      FinishLine(cellFlow, false);
      spareLines_.Give(cellFlow.items);
      // This must come before Resolve, which would otherwise add the margin to the cell's height.
      if (styles_.quirks() && cellFlow.uaBottomMargin) margins.positive = margins.negative = 0;
      Resolve(cellFlow);
      entry.contentEnd = Mark();
      int contentBottom = cellFlow.y;
      // Floats may hang below the last line; the cell is made tall enough to hold them.
      for (const FloatBox& f : floats.floats) contentBottom = std::max(contentBottom, f.box.Bottom());
      // Measured from the row's top, so the top border and padding are already in it and only the
      // bottom ones are added below.
      entry.contentHeight = contentBottom - rowY;
      entry.baseline = cellFlow.lastBaseline >= 0 ? cellFlow.lastBaseline - rowY : -1;
      entry.align = cellStyle.verticalAlign;
      int height = entry.contentHeight + padding[2] + border[2];
      int specified = cellStyle.height.unit == Length::Unit::Px ? cellStyle.height.Resolve(0) : -1;
      if (specified >= 0 && cellStyle.boxSizing == BoxSizing::ContentBox)
        specified += border[0] + border[2] + padding[0] + padding[2];
      rowHeight = std::max({rowHeight, height, specified});
      placed.push_back(entry);
      cellX += cellWidth + spacing.gap;
      column = cell.column + cell.span;
    }
    // Cells are as high as their row; their content sits by vertical-align.
    for (const Placed& entry : placed) {
      LayoutBlock& cellBlock = result_.blocks[entry.block];
      const ComputedStyle& cellStyle = styles_.Of(cellBlock.node);
      int bottomExtra = std::max(0, cellStyle.padding[2].Resolve(cellBlock.rect.width)) + cellStyle.borderWidth[2];
      // This needs a second pass over the cells, as the row's height is known only after the
      // tallest one. In a row of 60 with a contentHeight of 30 and a bottomExtra of 6, room is 24:
      // middle moves the content by 12, bottom by 24.
      int room = rowHeight - entry.contentHeight - bottomExtra;
      int dy = entry.align == VerticalAlign::Bottom ? room : entry.align == VerticalAlign::Middle ? room / 2 : 0;
      if (dy > 0) ShiftBetween(entry.content, entry.contentEnd, 0, dy);
      result_.blocks[entry.block].rect.height = rowHeight;
    }
    result_.blocks[rowIndex].rect.height = rowHeight;
    rowY += rowHeight + (r + 1 < grid.size() ? spacing.gap : spacing.edge);
    placedRows.push_back(PlacedRow{rowIndex, rowStart, Mark(), placed});
  }
  *outWidth = int(tableWidth);
  int height = rowY - y;
  if (columns == 0 && grid.empty()) height = 0;
  if (height < targetHeight && !placedRows.empty()) {
    // A table taller than its rows: the rows share the room left, each by its height.
    const int extra = targetHeight - height;
    // Rows of 20 and 60 with 40 px to share get 10 and 30. The last row takes whatever is left, so
    // rounding loses nothing, and rows that are all 0 high share evenly.
    int64_t total = 0;
    for (const PlacedRow& row : placedRows) total += result_.blocks[row.block].rect.height;
    int moved = 0;
    for (size_t r = 0; r < placedRows.size(); ++r) {
      const PlacedRow& row = placedRows[r];
      const int rowHeight = result_.blocks[row.block].rect.height;
      const int share = r + 1 == placedRows.size() ? extra - moved
                        : total > 0 ? int(int64_t(extra) * rowHeight / total)
                                    : extra / int(placedRows.size());
      // The whole row first moves down by what the rows above gained; aligned content then moves
      // further inside its taller cell. In that example, middle-aligned content in the second row
      // moves 10 + 15 = 25.
      if (moved > 0) ShiftBetween(row.start, row.end, 0, moved);
      result_.blocks[row.block].rect.height += share;
      for (const Placed& cell : row.cells) {
        result_.blocks[cell.block].rect.height += share;
        const int dy = cell.align == VerticalAlign::Bottom ? share : cell.align == VerticalAlign::Middle ? share / 2 : 0;
        if (dy > 0) ShiftBetween(cell.content, cell.contentEnd, 0, dy);
      }
      moved += share;
    }
    height = targetHeight;
  }
  return height;
}

int LayoutBuilder::SpecifiedRowHeight(const ComputedStyle& style) const {
  // Heights in other units count as 0, which leaves the row as high as its cells need; a px height
  // is a minimum too, since LayoutTable only raises it.
  return style.height.unit == Length::Unit::Px ? std::max(0, style.height.Resolve(0)) : 0;
}

}  // namespace standin
