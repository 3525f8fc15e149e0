// Layout of blocks, tables and atomic inline boxes, and the entry points;
// see layout.h. Inline content on lines is in inline_layout.cpp.
#include "layout.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "ascii.h"
#include "layout_builder.h"

namespace standin {

namespace {

bool IsBlockLevel(Display display) {
  return display == Display::Block || display == Display::ListItem || display == Display::Table ||
         display == Display::TableRowGroup || display == Display::TableRow || display == Display::TableCell;
}

// A non-negative integer attribute ("120", "120px"); -1 if absent, not a
// number, or a percentage.
int PixelAttr(const Node& element, std::string_view name, int maxValue = 10000) {
  const std::string* attribute = element.Attribute(name);
  if (!attribute) return -1;
  std::string_view text = TrimAscii(*attribute);
  long value = 0;
  size_t i = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = std::min<long>(value * 10 + (text[i] - '0'), maxValue);
    ++i;
  }
  if (i == 0) return -1;
  if (i < text.size() && text[i] == '%') return -1;
  return int(value);
}

int PercentAttr(const Node& element, std::string_view name) {
  const std::string* attribute = element.Attribute(name);
  if (!attribute) return -1;
  std::string_view text = TrimAscii(*attribute);
  if (text.empty() || text.back() != '%') return -1;
  int value = 0;
  for (char ch : text.substr(0, text.size() - 1)) {
    if (ch < '0' || ch > '9') break;
    value = std::min(value * 10 + (ch - '0'), 1000);
  }
  return value;
}

// Two adjoining vertical margins as one: the larger of two positive ones,
// the more negative of two negative ones, the sum of one of each.
int CollapseMargins(int first, int second) {
  if (first >= 0 && second >= 0) return std::max(first, second);
  if (first < 0 && second < 0) return std::min(first, second);
  return first + second;
}

const char* MarkerGlyph(ListStyle listStyle) {
  switch (listStyle) {
    case ListStyle::Disc: return "\u2022";
    case ListStyle::Circle: return "\u25E6";
    case ListStyle::Square: return "\u25AA";
    default: return "";
  }
}

}  // namespace

void LayoutBuilder::Run(const Node& root, int width) {
  ComputedStyle rootStyle;
  int height = LayoutContents(root, rootStyle, 0, 0, width, nullptr, 0);
  int bottom = height, right = width;
  for (const auto& block : result_.blocks) {
    bottom = std::max(bottom, block.rect.Bottom());
    right = std::max(right, block.rect.Right());
  }
  for (const auto& fragment : result_.fragments) {
    bottom = std::max(bottom, fragment.rect.Bottom());
    right = std::max(right, fragment.rect.Right());
  }
  result_.contentHeight = std::max(0, bottom);
  result_.contentWidth = right;
}

// ---- Atomic inline boxes ---------------------------------------------------

void LayoutBuilder::AtomicFor(const Node& element, const ComputedStyle& style, const InlineState& state,
                              Item* item) {
  FontSpec font = style.Font();
  font.underline = false;
  const FontMetrics& metrics = MetricsOf(font);
  item->kind = Item::Atomic;
  item->font = font;
  item->color = style.color;
  item->node = &element;
  item->link = state.link;
  ControlKind kind;
  if (element.IsElement("img")) {
    item->fragmentKind = LayoutFragment::Kind::Image;
    const std::string* alt = element.Attribute("alt");
    item->text = alt ? CollapseWhitespace(*alt) : std::string();
    int width = PixelAttr(element, "width"), height = PixelAttr(element, "height");
    if (width < 0) width = 16 + (item->text.empty() ? 0 : WidthOf(item->text, font) + 4);
    if (height < 0) height = item->text.empty() ? 16 : std::max(16, metrics.lineHeight + 4);
    item->width = width;
    item->height = height;
    item->ascent = height;
    return;
  }
  ControlKindOf(element, &kind);
  item->fragmentKind = LayoutFragment::Kind::Control;
  item->control = kind;
  int charWidth = std::max(1, WidthOf("0", font));
  int inset = 2 * kControlInset;
  switch (kind) {
    case ControlKind::TextField:
    case ControlKind::Password: {
      int size = PixelAttr(element, "size", 1000);
      if (size <= 0) size = 20;
      item->width = size * charWidth + inset;
      item->height = metrics.lineHeight + inset;
      item->ascent = kControlInset + metrics.ascent;
      break;
    }
    case ControlKind::TextArea: {
      int cols = PixelAttr(element, "cols", 1000), rows = PixelAttr(element, "rows", 1000);
      if (cols <= 0) cols = 20;
      if (rows <= 0) rows = 2;
      item->width = cols * charWidth + inset;
      item->height = rows * metrics.lineHeight + inset;
      item->ascent = item->height;
      break;
    }
    case ControlKind::Button:
      item->width = WidthOf(ControlText(element), font) + 2 * (kControlInset + 5);
      item->height = metrics.lineHeight + inset;
      item->ascent = kControlInset + metrics.ascent;
      break;
    case ControlKind::Select: {
      int widest = 0;
      for (const auto& child : element.children)
        if (child->IsElement("option"))
          widest = std::max(widest, WidthOf(OptionLabel(*child), font));
      item->width = widest + inset + 16;
      item->height = metrics.lineHeight + inset;
      item->ascent = kControlInset + metrics.ascent;
      break;
    }
    case ControlKind::CheckBox:
    case ControlKind::Radio:
      item->width = item->height = 13;
      item->ascent = 12;
      break;
  }
  if (style.widthPx >= 0) item->width = style.widthPx;
}

// ---- Blocks ------------------------------------------------------------------

// Lays out parent's children into the flow. Recursion is bounded: elements
// at kMaxLayoutDepth are not laid out.
void LayoutBuilder::LayOutChildren(Flow& flow, const Node& parent, const InlineState& state, int depth) {
  for (const auto& childPointer : parent.children) {
    if (stopped_) return;
    const Node& child = *childPointer;
    if (child.type == Node::Type::Text) {
      AddText(flow, child.text, state);
      continue;
    }
    if (!child.IsElement()) continue;
    const ComputedStyle& childStyle = styles_.Of(&child);
    if (childStyle.display == Display::None) continue;
    ControlKind kind;
    if (child.IsElement("br")) {
      FinishLine(flow, true);
      continue;
    }
    if (child.IsElement("img") || ControlKindOf(child, &kind)) {
      Item item;
      AtomicFor(child, childStyle, state, &item);
      item.breakBefore = true;
      Commit(flow, std::move(item), childStyle.whiteSpace != WhiteSpace::Normal, true);
      continue;
    }
    if (child.IsElement("input")) continue;  // hidden
    if (depth + 1 >= kMaxLayoutDepth) continue;
    if (IsBlockLevel(childStyle.display) || child.IsElement("hr")) {
      PlaceBlock(flow, child, childStyle, state.link, depth + 1);
      continue;
    }
    InlineState inner{&childStyle, &child, state.link,
                      childStyle.background.a ? childStyle.background : state.background};
    if (child.IsElement("a") && child.Attribute("href")) inner.link = &child;
    LayOutChildren(flow, child, inner, depth + 1);
  }
}

void LayoutBuilder::PlaceBlock(Flow& flow, const Node& element, const ComputedStyle& style, const Node* link,
                               int depth) {
  FinishLine(flow, false);
  flow.y += CollapseMargins(flow.pendingMargin, style.margin[0]);
  flow.pendingMargin = 0;
  if (element.IsElement("hr")) {
    LayoutBlock block;
    block.node = &element;
    block.rule = true;
    int marginLeft = style.margin[3], width = flow.width - style.margin[3] - style.margin[1];
    if (style.widthPx >= 0 || style.widthPercent >= 0) {  // a sized rule is centred
      width = std::min(flow.width, style.widthPx >= 0 ? style.widthPx : flow.width * style.widthPercent / 100);
      marginLeft = (flow.width - width) / 2;
    }
    block.rect = Rect{flow.x + marginLeft, flow.y, std::max(0, width), 2};
    block.background = style.background;
    result_.blocks.push_back(block);
    flow.y += 2;
    flow.pendingMargin = style.margin[2];
    return;
  }
  if (style.display == Display::ListItem) {
    if (marker_.active) EmitMarker(flow.y + MetricsOf(marker_.font).ascent);
    if (int value = PixelAttr(element, "value", 1000000); value >= 0) flow.listCounter = value;
    marker_ = Marker{};
    marker_.active = style.listStyle != ListStyle::None;
    marker_.listItem = &element;
    marker_.text = style.listStyle == ListStyle::Decimal ? std::to_string(flow.listCounter) + "."
                                                         : MarkerGlyph(style.listStyle);
    marker_.font = style.Font();
    marker_.font.underline = false;
    marker_.color = style.color;
    marker_.contentX = flow.x + style.margin[3] + style.padding[3];
    ++flow.listCounter;
  }
  int height = LayoutBox(element, style, flow.x, flow.y, flow.width, link, depth);
  if (marker_.active && marker_.listItem == &element)
    EmitMarker(flow.y + style.padding[0] + MetricsOf(marker_.font).ascent);
  flow.y += height;
  flow.pendingMargin = style.margin[2];
}

// Lays out a block's border box at (x, y) in `avail` width; its height.
int LayoutBuilder::LayoutBox(const Node& element, const ComputedStyle& style, int x, int y, int avail,
                             const Node* link, int depth) {
  int marginLeft = style.margin[3], marginRight = style.margin[1];
  int paddingLeft = style.padding[3], paddingRight = style.padding[1];
  int paddingTop = style.padding[0], paddingBottom = style.padding[2];
  int width = avail - marginLeft - marginRight;
  bool table = style.display == Display::Table;
  if (!table && (style.widthPx >= 0 || style.widthPercent >= 0)) {
    int content = style.widthPx >= 0 ? style.widthPx : int(int64_t(avail) * style.widthPercent / 100);
    width = content + paddingLeft + paddingRight;
    if (style.marginAutoLeft && style.marginAutoRight) marginLeft = (avail - width) / 2;
    else if (style.marginAutoLeft) marginLeft = avail - width - marginRight;
  }
  width = std::max(0, width);
  size_t index = result_.blocks.size();
  LayoutBlock block;
  block.node = &element;
  block.rect = Rect{x + marginLeft, y, width, 0};
  block.background = style.background;
  result_.blocks.push_back(block);
  int contentHeight;
  if (table) {
    int tableWidth = 0;
    contentHeight = LayoutTable(element, style, x + marginLeft, y + paddingTop, width, link, depth, &index,
                                &tableWidth);
    int left = x + marginLeft;
    const std::string* align = element.Attribute("align");
    bool centre = (style.marginAutoLeft && style.marginAutoRight) || (align && AsciiLower(*align) == "center");
    if (centre && tableWidth < width) left += (width - tableWidth) / 2;
    if (left != x + marginLeft) ShiftFrom(index, left - (x + marginLeft));
    result_.blocks[index].rect.x = left;
    result_.blocks[index].rect.width = tableWidth;
    paddingTop = paddingBottom = 0;
  } else {
    contentHeight = LayoutContents(element, style, x + marginLeft + paddingLeft, y + paddingTop,
                                   std::max(0, width - paddingLeft - paddingRight), link, depth);
  }
  int height = std::max(0, paddingTop + contentHeight + paddingBottom);
  result_.blocks[index].rect.height = height;
  NoteBottom(y + height);
  return height;
}

// Moves everything laid out since block `blockIndex` (its descendants) right by dx.
void LayoutBuilder::ShiftFrom(size_t blockIndex, int dx) {
  for (size_t i = blockIndex; i < result_.blocks.size(); ++i) result_.blocks[i].rect.x += dx;
  for (size_t i = fragmentMark_; i < result_.fragments.size(); ++i) result_.fragments[i].rect.x += dx;
}

int LayoutBuilder::LayoutContents(const Node& element, const ComputedStyle& style, int x, int y, int width,
                                  const Node* link, int depth) {
  Flow flow;
  flow.x = x;
  flow.y = y;
  flow.width = width;
  flow.style = &style;
  if (element.IsElement("ol")) {
    int start = PixelAttr(element, "start", 1000000);
    flow.listCounter = start >= 0 ? start : 1;
  }
  InlineState state{&style, &element, link, Color{0, 0, 0, 0}};
  if (element.IsElement("a") && element.Attribute("href")) state.link = &element;
  LayOutChildren(flow, element, state, depth);
  FinishLine(flow, false);
  return flow.y + std::max(0, flow.pendingMargin) - y;
}

// ---- Tables ------------------------------------------------------------------

// The widths of element's content laid out without breaks: `current` is the
// line being measured, `widest` the widest finished one.
void LayoutBuilder::MaxContent(const Node& element, int& current, int& widest, int depth) {
  const ComputedStyle& style = styles_.Of(&element);
  for (const auto& childPointer : element.children) {
    const Node& child = *childPointer;
    if (child.type == Node::Type::Text) {
      std::string text = CollapseWhitespace(child.text);
      if (text.empty()) continue;
      if (IsAsciiSpace(child.text.front())) text.insert(text.begin(), ' ');
      if (IsAsciiSpace(child.text.back())) text += ' ';
      current += WidthOf(text, style.Font());
      continue;
    }
    if (!child.IsElement()) continue;
    const ComputedStyle& childStyle = styles_.Of(&child);
    if (childStyle.display == Display::None || depth >= kMaxLayoutDepth) continue;
    ControlKind kind;
    if (child.IsElement("br")) {
      widest = std::max(widest, current);
      current = 0;
    } else if (child.IsElement("img") || ControlKindOf(child, &kind)) {
      Item item;
      InlineState state{&childStyle, &child, nullptr, Color{}};
      AtomicFor(child, childStyle, state, &item);
      current += item.width;
    } else if (IsBlockLevel(childStyle.display)) {
      widest = std::max(widest, current);
      current = 0;
      int width = 0;
      if (childStyle.display == Display::TableRow) {
        for (const auto& cell : child.children) {
          if (!cell->IsElement()) continue;
          int cellCurrent = 0, cellWidest = 0;
          MaxContent(*cell, cellCurrent, cellWidest, depth + 1);
          const ComputedStyle& cellStyle = styles_.Of(cell.get());
          width += std::max(cellCurrent, cellWidest) + cellStyle.padding[1] + cellStyle.padding[3] + 4;
        }
      } else {
        int childCurrent = 0, childWidest = 0;
        MaxContent(child, childCurrent, childWidest, depth + 1);
        width = std::max(childCurrent, childWidest);
        if (childStyle.widthPx >= 0) width = childStyle.widthPx;
      }
      widest = std::max(widest, width + childStyle.margin[1] + childStyle.margin[3] + childStyle.padding[1] +
                                    childStyle.padding[3]);
    } else {
      MaxContent(child, current, widest, depth + 1);
    }
  }
}

int LayoutBuilder::LayoutTable(const Node& table, const ComputedStyle& style, int x, int y, int avail,
                               const Node* link, int depth, size_t* tableIndex, int* outWidth) {
  fragmentMark_ = result_.fragments.size();
  size_t fragmentStart = fragmentMark_;
  std::vector<const Node*> rows;
  for (const auto& child : table.children) {
    if (!child->IsElement()) continue;
    Display display = styles_.Of(child.get()).display;
    if (display == Display::TableRow) rows.push_back(child.get());
    else if (display == Display::TableRowGroup)
      for (const auto& row : child->children)
        if (row->IsElement() && styles_.Of(row.get()).display == Display::TableRow) rows.push_back(row.get());
  }
  std::vector<std::vector<Cell>> grid;
  int columns = 0;
  for (const Node* row : rows) {
    std::vector<Cell> cells;
    int column = 0;
    for (const auto& child : row->children) {
      if (!child->IsElement() || styles_.Of(child.get()).display != Display::TableCell) continue;
      int span = std::clamp(PixelAttr(*child, "colspan", 100), 1, 100);
      if (column + span > 1000) break;
      cells.push_back(Cell{child.get(), column, span});
      column += span;
    }
    columns = std::max(columns, column);
    grid.push_back(std::move(cells));
  }
  int spacing = PixelAttr(table, "cellspacing", 100);
  if (spacing < 0) spacing = 2;
  int padding = PixelAttr(table, "cellpadding", 100);
  int border = table.Attribute("border") ? std::max(PixelAttr(table, "border", 20), 1) : 0;
  if (table.Attribute("border") && TrimAscii(*table.Attribute("border")) == "0") border = 0;
  int cellBorder = border ? 1 : 0;
  result_.blocks[*tableIndex].borderWidth = border;

  auto paddingOf = [&](const ComputedStyle& cellStyle, int side) {
    return padding >= 0 ? padding : cellStyle.padding[side];
  };
  std::vector<int64_t> preferred(size_t(columns), 0);
  for (const auto& cells : grid)
    for (const Cell& cell : cells) {
      if (cell.span != 1) continue;
      const ComputedStyle& cellStyle = styles_.Of(cell.node);
      int current = 0, widest = 0;
      MaxContent(*cell.node, current, widest, depth + 1);
      int wanted =
          std::max(current, widest) + paddingOf(cellStyle, 1) + paddingOf(cellStyle, 3) + 2 * cellBorder;
      int widthAttribute = PixelAttr(*cell.node, "width");
      if (cellStyle.widthPx >= 0)
        widthAttribute =
            std::max(widthAttribute, cellStyle.widthPx + paddingOf(cellStyle, 1) + paddingOf(cellStyle, 3));
      preferred[size_t(cell.column)] =
          std::max<int64_t>(preferred[size_t(cell.column)], std::max(wanted, widthAttribute));
    }
  int64_t fixed = int64_t(spacing) * (columns + 1) + 2 * border;
  int64_t preferredSum = 0;
  for (int64_t width : preferred) preferredSum += width;
  int64_t explicitWidth = -1;
  if (style.widthPx >= 0) explicitWidth = style.widthPx;
  else if (style.widthPercent >= 0) explicitWidth = int64_t(avail) * style.widthPercent / 100;
  else if (int pixels = PixelAttr(table, "width"); pixels >= 0) explicitWidth = pixels;
  else if (int percent = PercentAttr(table, "width"); percent >= 0) explicitWidth = int64_t(avail) * percent / 100;
  int64_t tableWidth = explicitWidth >= 0 ? explicitWidth : std::min<int64_t>(avail, preferredSum + fixed);
  tableWidth = std::max<int64_t>(tableWidth, fixed);
  int64_t inner = std::max<int64_t>(0, tableWidth - fixed);
  std::vector<int> columnWidths(size_t(columns), 0);
  if (columns > 0) {
    int64_t used = 0;
    for (size_t i = 0; i < columnWidths.size(); ++i) {
      int64_t width = preferredSum == 0 ? inner / columns
                      : preferredSum <= inner ? preferred[i] + (inner - preferredSum) * preferred[i] / preferredSum
                                              : inner * preferred[i] / preferredSum;
      columnWidths[i] = int(width);
      used += width;
    }
    columnWidths.back() += int(inner - used);
  }
  int rowY = y + border + spacing;
  for (size_t r = 0; r < grid.size() && !stopped_; ++r) {
    const ComputedStyle& rowStyle = styles_.Of(rows[r]);
    size_t rowIndex = result_.blocks.size();
    result_.blocks.push_back(LayoutBlock{rows[r], Rect{x + border, rowY, int(tableWidth) - 2 * border, 0},
                                         rowStyle.background, false, 0, {}});
    int cellX = x + border + spacing;
    int rowHeight = 0;
    std::vector<size_t> cellBlocks;
    int column = 0;
    for (const Cell& cell : grid[r]) {
      for (; column < cell.column; ++column) cellX += columnWidths[size_t(column)] + spacing;
      int cellWidth = spacing * (cell.span - 1);
      for (int k = cell.column; k < cell.column + cell.span && k < columns; ++k)
        cellWidth += columnWidths[size_t(k)];
      const ComputedStyle& cellStyle = styles_.Of(cell.node);
      cellBlocks.push_back(result_.blocks.size());
      result_.blocks.push_back(LayoutBlock{cell.node, Rect{cellX, rowY, cellWidth, 0}, cellStyle.background, false,
                                           cellBorder, Color{128, 128, 128, 255}});
      int top = paddingOf(cellStyle, 0) + cellBorder, bottom = paddingOf(cellStyle, 2) + cellBorder;
      int left = paddingOf(cellStyle, 3) + cellBorder, right = paddingOf(cellStyle, 1) + cellBorder;
      int contentWidth = std::max(0, cellWidth - left - right);
      int height =
          top + LayoutContents(*cell.node, cellStyle, cellX + left, rowY + top, contentWidth, link, depth + 1) + bottom;
      rowHeight = std::max(rowHeight, height);
      cellX += cellWidth + spacing;
      column = cell.column + cell.span;
    }
    for (size_t blockIndex : cellBlocks) result_.blocks[blockIndex].rect.height = rowHeight;
    result_.blocks[rowIndex].rect.height = rowHeight;
    rowY += rowHeight + spacing;
  }
  fragmentMark_ = fragmentStart;
  *outWidth = int(tableWidth);
  return rowY - y + border;
}

namespace {

const Node* ChildElement(const Node* parent, std::string_view tag) {
  if (!parent) return nullptr;
  for (const auto& child : parent->children)
    if (child->IsElement(tag)) return child.get();
  return nullptr;
}

}  // namespace

std::string CollapseWhitespace(std::string_view text) {
  std::string out;
  bool space = false;
  for (char c : text) {
    if (IsAsciiSpace(c)) {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

Rect LayoutResult::BoundsOf(const Node* element) const {
  Rect r;
  if (!element) return r;
  auto it = controls.find(element);
  if (it != controls.end()) return fragments[size_t(it->second)].rect;
  for (const auto& f : fragments)
    if (f.link == element || f.node == element) r = r.Union(f.rect);
  for (const auto& b : blocks)
    if (b.node == element) r = r.Union(b.rect);
  return r;
}

namespace {

// One pass over the tree in the width; false when it stopped below stopBelow.
bool LayoutPass(const Node& root, const StyleMap& styles, int width, TextMeasurer& measurer, LayoutResult& r,
                int stopBelow = INT_MAX) {
  r = LayoutResult{};
  width = std::max(0, width);
  r.viewportWidth = width;
  r.layoutWidth = width;
  LayoutBuilder builder(styles, measurer, r);
  builder.StopBelow(stopBelow);
  builder.Run(root, width);
  const Node* html = root.IsElement("html") ? &root : ChildElement(&root, "html");
  const Node* body = ChildElement(html, "body");
  const ComputedStyle* hs = html ? &styles.Of(html) : nullptr;
  const ComputedStyle* bs = body ? &styles.Of(body) : nullptr;
  const ComputedStyle* painted = hs && hs->background.a ? hs : bs && bs->background.a ? bs : nullptr;
  if (painted) r.canvas = painted->background;
  r.canvasFromPage = painted != nullptr;
  if (bs && bs->overflow != Overflow::Visible) r.overflow = bs->overflow;
  else if (hs) r.overflow = hs->overflow;
  return !builder.stopped();
}

// The overflow the page's body (or root) asks for.
Overflow PageOverflow(const Node& root, const StyleMap& styles) {
  const Node* html = root.IsElement("html") ? &root : ChildElement(&root, "html");
  const Node* body = ChildElement(html, "body");
  if (body && styles.Of(body).overflow != Overflow::Visible) return styles.Of(body).overflow;
  return html ? styles.Of(html).overflow : Overflow::Visible;
}

}  // namespace

LayoutResult Layout(const Node& root, const StyleMap& styles, int width, TextMeasurer& measurer) {
  LayoutResult r;
  LayoutPass(root, styles, width, measurer, r);
  r.IndexBands();
  return r;
}

namespace {

// Adds index to every band that [top, bottom) reaches.
void AddToBands(std::vector<std::vector<uint32_t>>& bands, int top, int bottom, uint32_t index) {
  if (bottom <= top) return;
  size_t first = size_t(std::max(top, 0) / LayoutResult::kBandHeight);
  size_t last = size_t(std::max(bottom - 1, 0) / LayoutResult::kBandHeight);
  if (last >= bands.size()) bands.resize(last + 1);
  for (size_t band = first; band <= last; ++band) bands[band].push_back(index);
}

// The indexes of the bands over [top, bottom), in order, each once.
void Gather(const std::vector<std::vector<uint32_t>>& bands, int top, int bottom, std::vector<uint32_t>* out) {
  out->clear();
  if (bottom <= top || bands.empty()) return;
  size_t first = size_t(std::max(top, 0) / LayoutResult::kBandHeight);
  size_t last = std::min(size_t(std::max(bottom - 1, 0) / LayoutResult::kBandHeight), bands.size() - 1);
  for (size_t band = first; band <= last; ++band) out->insert(out->end(), bands[band].begin(), bands[band].end());
  if (first != last) {
    std::sort(out->begin(), out->end());
    out->erase(std::unique(out->begin(), out->end()), out->end());
  }
}

}  // namespace

void LayoutResult::IndexBands() {
  blockBands.clear();
  fragmentBands.clear();
  for (size_t i = 0; i < blocks.size(); ++i)
    AddToBands(blockBands, blocks[i].rect.y, blocks[i].rect.Bottom(), uint32_t(i));
  for (size_t i = 0; i < fragments.size(); ++i)
    AddToBands(fragmentBands, fragments[i].rect.y, fragments[i].rect.Bottom(), uint32_t(i));
}

void LayoutResult::ItemsIn(int top, int bottom, std::vector<uint32_t>* blockIndexes,
                           std::vector<uint32_t>* fragmentIndexes) const {
  Gather(blockBands, top, bottom, blockIndexes);
  Gather(fragmentBands, top, bottom, fragmentIndexes);
}

LayoutResult LayoutPage(const Node& root, const StyleMap& styles, int viewportWidth, int viewportHeight,
                        TextMeasurer& measurer, bool expectScrollBar) {
  viewportWidth = std::max(0, viewportWidth);
  viewportHeight = std::max(0, viewportHeight);
  const Overflow overflow = PageOverflow(root, styles);
  const bool barFits = viewportWidth > kScrollBarWidth;
  LayoutResult r;
  int passes = 1;
  if (!barFits || overflow == Overflow::Hidden) {
    LayoutPass(root, styles, viewportWidth, measurer, r);
  } else if (overflow == Overflow::Scroll) {
    LayoutPass(root, styles, viewportWidth - kScrollBarWidth, measurer, r);
    r.scrollBar = true;
  } else if (expectScrollBar) {
    LayoutPass(root, styles, viewportWidth - kScrollBarWidth, measurer, r);
    r.scrollBar = r.contentHeight > viewportHeight;
    if (!r.scrollBar) {  // it fits now: the full width after all
      LayoutPass(root, styles, viewportWidth, measurer, r);
      passes = 2;
    }
  } else if (!LayoutPass(root, styles, viewportWidth, measurer, r, viewportHeight)) {
    LayoutPass(root, styles, viewportWidth - kScrollBarWidth, measurer, r);
    r.scrollBar = true;
    passes = 2;
  }
  r.passes = passes;
  r.IndexBands();
  r.viewportWidth = viewportWidth;
  r.viewportHeight = viewportHeight;
  return r;
}

void ScrollBarGeometry(const LayoutResult& layout, int scrollY, Rect* track, Rect* thumb) {
  *track = Rect{};
  *thumb = Rect{};
  if (!layout.scrollBar) return;
  int vh = layout.viewportHeight;
  *track = Rect{layout.viewportWidth - kScrollBarWidth, 0, kScrollBarWidth, vh};
  int content = std::max(layout.contentHeight, vh);
  int thumbH = content > 0 ? int(int64_t(vh) * vh / content) : vh;
  thumbH = std::clamp(thumbH, std::min(vh, 16), vh);
  int range = vh - thumbH, maxS = layout.MaxScrollY();
  int top = maxS > 0 ? int(int64_t(std::clamp(scrollY, 0, maxS)) * range / maxS) : 0;
  *thumb = Rect{track->x, top, kScrollBarWidth, thumbH};
}

}  // namespace standin
