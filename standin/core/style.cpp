// Cascade and computed style: see style.h.
#include "style.h"

#include <algorithm>
#include <cmath>

#include "ascii.h"

namespace standin {

namespace {

constexpr std::string_view kUaSheet = R"css(
html, body, div, p, h1, h2, h3, h4, h5, h6, ul, ol, dl, dt, dd, blockquote, pre, form,
fieldset, legend, address, center, hr, header, footer, nav, section, article, aside, main,
figure, figcaption, menu, dir, details, summary, caption, hgroup, search { display: block }
head, script, style, title, meta, link, base, template, noscript, datalist, param { display: none }
li { display: list-item }
table { display: table }
thead, tbody, tfoot { display: table-row-group }
tr { display: table-row }
td, th { display: table-cell; padding: 1px }
th { font-weight: bold; text-align: center }
caption { text-align: center }
body { margin: 8px }
p { margin: 1em 0 }
h1 { font-size: 2em; margin: 0.67em 0; font-weight: bold }
h2 { font-size: 1.5em; margin: 0.83em 0; font-weight: bold }
h3 { font-size: 1.17em; margin: 1em 0; font-weight: bold }
h4 { font-size: 1em; margin: 1.33em 0; font-weight: bold }
h5 { font-size: 0.83em; margin: 1.67em 0; font-weight: bold }
h6 { font-size: 0.67em; margin: 2.33em 0; font-weight: bold }
ul, ol, menu, dir { margin: 1em 0; padding-left: 40px }
ul, menu, dir { list-style-type: disc }
ol { list-style-type: decimal }
ul ul, ol ul, ul menu { list-style-type: circle }
ul ul ul, ol ul ul, ol ol ul, ul ol ul { list-style-type: square }
ul ul, ul ol, ol ul, ol ol { margin-top: 0; margin-bottom: 0 }
dl { margin: 1em 0 }
dd { margin-left: 40px }
blockquote, figure { margin: 1em 40px }
pre { white-space: pre; margin: 1em 0 }
pre, code, kbd, samp, tt { font-size: 13px }
hr { margin: 8px 0 }
center { text-align: center }
b, strong { font-weight: bold }
i, em, cite, var, dfn, address { font-style: italic }
u, ins { text-decoration: underline }
small, sub, sup { font-size: smaller }
big { font-size: larger }
nobr { white-space: nowrap }
input, textarea, select, button { display: inline-block; font-size: 13px }
fieldset { margin: 0 2px; padding: 6px 12px 10px 12px }
)css";

std::vector<std::string_view> SplitSpaces(std::string_view text) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsAsciiSpace(text[i])) ++i;
    size_t st = i;
    int depth = 0;
    while (i < text.size() && (depth > 0 || !IsAsciiSpace(text[i]))) {
      if (text[i] == '(') ++depth;
      else if (text[i] == ')' && depth > 0) --depth;
      ++i;
    }
    if (i > st) out.push_back(text.substr(st, i - st));
  }
  return out;
}

int ClampPx(double value) { return static_cast<int>(std::lround(std::clamp(value, -100000.0, 100000.0))); }

// A length in px against the element's font size; % of percentBase (if >= 0).
bool LengthPx(std::string_view text, int fontPx, double percentBase, int* out) {
  double v;
  std::string unit;
  if (!ParseLength(text, &v, &unit)) return false;
  if (unit == "px") *out = ClampPx(v);
  else if (unit == "em") *out = ClampPx(v * fontPx);
  else if (unit == "ex") *out = ClampPx(v * fontPx / 2);
  else if (unit == "rem") *out = ClampPx(v * 16);
  else if (unit == "pt") *out = ClampPx(v * 4 / 3);
  else if (unit == "%") {
    if (percentBase < 0) return false;
    *out = ClampPx(v * percentBase / 100);
  } else if (v == 0) *out = 0;  // bare number: only 0 is a length
  else return false;
  return true;
}

// Expands a 1-4 value box shorthand; auto (margins only) flagged per side.
bool BoxValues(std::string_view value, int fontPx, bool allowAuto, int out[4], bool autos[4]) {
  auto parts = SplitSpaces(value);
  if (parts.empty() || parts.size() > 4) return false;
  int v[4];
  bool a[4] = {false, false, false, false};
  for (size_t i = 0; i < parts.size(); ++i) {
    if (allowAuto && AsciiLower(parts[i]) == "auto") {
      v[i] = 0;
      a[i] = true;
    } else if (!LengthPx(parts[i], fontPx, 0, &v[i])) {
      return false;
    }
  }
  static constexpr int kMap[5][4] = {{0}, {0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
  for (int side = 0; side < 4; ++side) {
    out[side] = v[kMap[parts.size()][side]];
    autos[side] = a[kMap[parts.size()][side]];
  }
  return true;
}

int SideIndex(std::string_view suffix) {
  if (suffix == "top") return 0;
  if (suffix == "right") return 1;
  if (suffix == "bottom") return 2;
  if (suffix == "left") return 3;
  return -1;
}

bool ParseListStyle(std::string_view text, ListStyle* out) {
  for (auto part : SplitSpaces(text)) {
    std::string p = AsciiLower(part);
    if (p == "disc") *out = ListStyle::Disc;
    else if (p == "circle") *out = ListStyle::Circle;
    else if (p == "square") *out = ListStyle::Square;
    else if (p == "decimal" || p == "decimal-leading-zero") *out = ListStyle::Decimal;
    else if (p == "none") *out = ListStyle::None;
    else continue;
    return true;
  }
  return false;
}

}  // namespace

std::string_view UaStyleSheetText() { return kUaSheet; }

const ComputedStyle& StyleMap::Of(const Node* element) const {
  auto it = styles_.find(element);
  return it == styles_.end() ? default_ : it->second;
}

void ApplyDeclaration(const Declaration& declaration, const ComputedStyle& parent, ComputedStyle* style) {
  const std::string& p = declaration.property;
  std::string v = AsciiLower(declaration.value);
  if (v == "inherit") {
    if (p == "color") style->color = parent.color;
    else if (p == "background-color" || p == "background") style->background = parent.background;
    else if (p == "font-size") style->fontSizePx = parent.fontSizePx;
    else if (p == "font-weight") style->bold = parent.bold;
    else if (p == "text-align") style->textAlign = parent.textAlign;
    else if (p == "display") style->display = parent.display;
    return;
  }
  if (p == "display") {
    static constexpr std::pair<std::string_view, Display> kDisplays[] = {
        {"block", Display::Block},          {"inline", Display::Inline},
        {"none", Display::None},            {"list-item", Display::ListItem},
        {"inline-block", Display::InlineBlock}, {"table", Display::Table},
        {"inline-table", Display::Table},   {"table-row-group", Display::TableRowGroup},
        {"table-header-group", Display::TableRowGroup}, {"table-footer-group", Display::TableRowGroup},
        {"table-row", Display::TableRow},   {"table-cell", Display::TableCell},
        {"flex", Display::Block},           {"grid", Display::Block},
        {"inline-flex", Display::InlineBlock}, {"flow-root", Display::Block},
        {"contents", Display::Inline},
    };
    for (const auto& [name, value] : kDisplays)
      if (v == name) style->display = value;
  } else if (p == "color") {
    ParseColor(v, &style->color);
  } else if (p == "background-color") {
    ParseColor(v, &style->background);
  } else if (p == "background") {
    Color c{0, 0, 0, 0};  // the shorthand resets the colour
    for (auto part : SplitSpaces(v)) ParseColor(part, &c);
    style->background = c;
  } else if (p == "font-size") {
    static constexpr std::pair<std::string_view, int> kSizes[] = {
        {"xx-small", 9}, {"x-small", 10}, {"small", 13}, {"medium", 16},
        {"large", 18},   {"x-large", 24}, {"xx-large", 32}, {"xxx-large", 48}};
    int px = -1;
    for (const auto& [name, value] : kSizes)
      if (v == name) px = value;
    if (v == "smaller") px = ClampPx(parent.fontSizePx / 1.2);
    if (v == "larger") px = ClampPx(parent.fontSizePx * 1.2);
    if (px < 0 && !LengthPx(v, parent.fontSizePx, parent.fontSizePx, &px)) return;
    style->fontSizePx = std::clamp(px, 1, 1000);
  } else if (p == "font-weight") {
    double num;
    std::string unit;
    if (v == "bold" || v == "bolder") style->bold = true;
    else if (v == "normal" || v == "lighter") style->bold = false;
    else if (ParseLength(v, &num, &unit) && unit.empty()) style->bold = num >= 600;
  } else if (p == "font-style") {
    if (v == "italic" || v == "oblique") style->italic = true;
    else if (v == "normal") style->italic = false;
  } else if (p == "text-decoration" || p == "text-decoration-line") {
    if (v.find("underline") != std::string::npos) style->underline = true;
    else if (v.find("none") != std::string::npos) style->underline = false;
  } else if (p == "text-align") {
    if (v == "left" || v == "start" || v == "justify") style->textAlign = TextAlign::Left;
    else if (v == "center" || v == "-webkit-center") style->textAlign = TextAlign::Center;
    else if (v == "right" || v == "end") style->textAlign = TextAlign::Right;
  } else if (p == "white-space") {
    if (v == "normal") style->whiteSpace = WhiteSpace::Normal;
    else if (v == "pre" || v == "pre-wrap" || v == "pre-line" || v == "break-spaces")
      style->whiteSpace = WhiteSpace::Pre;
    else if (v == "nowrap") style->whiteSpace = WhiteSpace::NoWrap;
  } else if (p == "list-style-type" || p == "list-style") {
    ParseListStyle(v, &style->listStyle);
  } else if (p == "overflow" || p == "overflow-y") {
    auto parts = SplitSpaces(v);
    std::string_view o = parts.empty() ? "" : parts.back();
    if (o == "visible") style->overflow = Overflow::Visible;
    else if (o == "hidden" || o == "clip") style->overflow = Overflow::Hidden;
    else if (o == "auto" || o == "overlay") style->overflow = Overflow::Auto;
    else if (o == "scroll") style->overflow = Overflow::Scroll;
  } else if (p == "margin" || p == "padding") {
    int vals[4];
    bool autos[4];
    if (!BoxValues(v, style->fontSizePx, p == "margin", vals, autos)) return;
    int* dst = p == "margin" ? style->margin : style->padding;
    for (int i = 0; i < 4; ++i) dst[i] = p == "padding" ? std::max(0, vals[i]) : vals[i];
    if (p == "margin") {
      style->marginAutoLeft = autos[3];
      style->marginAutoRight = autos[1];
    }
  } else if (p.rfind("margin-", 0) == 0 || p.rfind("padding-", 0) == 0) {
    bool margin = p[0] == 'm';
    int side = SideIndex(std::string_view(p).substr(margin ? 7 : 8));
    if (side < 0) return;
    int px;
    bool isAuto = margin && v == "auto";
    if (isAuto) px = 0;
    else if (!LengthPx(v, style->fontSizePx, 0, &px)) return;
    if (margin) {
      style->margin[side] = px;
      if (side == 3) style->marginAutoLeft = isAuto;
      if (side == 1) style->marginAutoRight = isAuto;
    } else {
      style->padding[side] = std::max(0, px);
    }
  } else if (p == "width") {
    double num;
    std::string unit;
    if (v == "auto") {
      style->widthPx = style->widthPercent = -1;
    } else if (ParseLength(v, &num, &unit) && unit == "%") {
      style->widthPercent = std::clamp(ClampPx(num), 0, 1000);
      style->widthPx = -1;
    } else {
      int px;
      if (LengthPx(v, style->fontSizePx, -1, &px) && px >= 0) {
        style->widthPx = px;
        style->widthPercent = -1;
      }
    }
  }
}

namespace {

struct IndexedSelector {
  const Selector* selector;
  const Rule* rule;
  int level;  // 0 UA, 2 author
  int order;  // rule order within all sheets
};

struct Matched {
  bool important;
  int level;
  int specificity;
  int order;
  int index;
  const Declaration* decl;
  bool operator<(const Matched& other) const {
    if (important != other.important) return !important;
    if (level != other.level) return level < other.level;
    if (specificity != other.specificity) return specificity < other.specificity;
    if (order != other.order) return order < other.order;
    return index < other.index;
  }
};

// Rules bucketed by the subject compound's most selective part.
class RuleIndex {
 public:
  void Add(const StyleSheet& sheet, int level) {
    for (const Rule& rule : sheet.rules) {
      int order = nextOrder_++;
      for (const Selector& sel : rule.selectors) {
        IndexedSelector is{&sel, &rule, level, order};
        const CompoundSelector& subject = sel.compounds.back();
        if (!subject.id.empty()) byId_[subject.id].push_back(is);
        else if (!subject.classes.empty()) byClass_[subject.classes[0]].push_back(is);
        else if (!subject.tag.empty()) byTag_[subject.tag].push_back(is);
        else universal_.push_back(is);
      }
    }
  }

  void Collect(const Node& element, std::vector<Matched>* out) const {
    auto take = [&](const std::vector<IndexedSelector>& list) {
      for (const IndexedSelector& is : list) {
        if (!Matches(*is.selector, element)) continue;
        int i = 0;
        for (const Declaration& d : is.rule->declarations)
          out->push_back(Matched{d.important, is.level, is.selector->specificity, is.order, i++, &d});
      }
    };
    auto find = [&](const auto& map, const std::string& key) {
      auto it = map.find(key);
      if (it != map.end()) take(it->second);
    };
    if (const std::string* id = element.Attribute("id"); id && !id->empty()) find(byId_, *id);
    if (const std::string* cls = element.Attribute("class")) {
      std::vector<std::string_view> seen;
      for (auto c : SplitSpaces(*cls)) {
        if (std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
        seen.push_back(c);
        find(byClass_, std::string(c));
      }
    }
    find(byTag_, element.name);
    take(universal_);
  }

 private:
  int nextOrder_ = 0;
  std::unordered_map<std::string, std::vector<IndexedSelector>> byId_, byClass_, byTag_;
  std::vector<IndexedSelector> universal_;
};

const StyleSheet& UaSheet() {
  static const StyleSheet sheet = ParseStyleSheet(kUaSheet);
  return sheet;
}

// Presentational hints of HTML attributes, as declarations.
void PresentationalHints(const Node& element, const VisitedLinkTest& visited, std::vector<Declaration>* out) {
  auto add = [&](std::string prop, std::string value) {
    out->push_back(Declaration{std::move(prop), std::move(value), false});
  };
  if (element.Attribute("hidden")) add("display", "none");
  if (element.name == "a" && element.Attribute("href")) {
    add("color", visited && visited(element) ? "#551a8b" : "#0000ee");
    add("text-decoration", "underline");
  }
  if (const std::string* bg = element.Attribute("bgcolor")) add("background-color", *bg);
  if (element.name == "body")
    if (const std::string* text = element.Attribute("text")) add("color", *text);
  if (const std::string* align = element.Attribute("align")) {
    static constexpr std::string_view kAlignable[] = {"p", "div", "h1", "h2", "h3", "h4", "h5",
                                                      "h6", "td", "th", "tr", "caption", "center"};
    if (std::find(std::begin(kAlignable), std::end(kAlignable), element.name) != std::end(kAlignable))
      add("text-align", *align);
  }
  if (element.name == "font") {
    if (const std::string* c = element.Attribute("color")) add("color", *c);
    if (const std::string* sz = element.Attribute("size")) {
      static constexpr int kFontSizes[] = {10, 13, 16, 18, 24, 32, 48};
      std::string_view t = TrimAscii(*sz);
      int base = 3, n = 0;
      bool rel = !t.empty() && (t[0] == '+' || t[0] == '-');
      bool neg = rel && t[0] == '-';
      if (rel) t.remove_prefix(1);
      if (!t.empty() && t[0] >= '0' && t[0] <= '9') {
        n = t[0] - '0';
        int size = rel ? (neg ? base - n : base + n) : n;
        add("font-size", std::to_string(kFontSizes[std::clamp(size, 1, 7) - 1]) + "px");
      }
    }
  }
}

}  // namespace

StyleMap ComputeStyles(const Node& root, const VisitedLinkTest& visited) {
  // Author sheets from <style> elements, in document order.
  std::vector<StyleSheet> author;
  WalkTree(
      root,
      [&](const Node& node) {
        if (!node.IsElement("style")) return WalkStep::Continue;
        const std::string* type = node.Attribute("type");
        if (!type || AsciiLower(TrimAscii(*type)) == "text/css" || TrimAscii(*type).empty())
          author.push_back(ParseStyleSheet(node.TextContent()));
        return WalkStep::SkipChildren;
      },
      [](const Node&) {});
  RuleIndex index;
  index.Add(UaSheet(), 0);
  for (const StyleSheet& s : author) index.Add(s, 2);

  StyleMap map;
  ComputedStyle initial;
  std::vector<Matched> matched;
  std::vector<Declaration> hints, inlineDecls;

  // Styles are kept in the map, whose references are stable (node-based
  // unordered_map), so each element finds its parent's style there; the
  // root's parent, and any node that is not an element, has the initial one.
  ForEachNode(root, [&](const Node& node) {
    if (!node.IsElement()) return true;
    const ComputedStyle& parent =
        &node != &root && node.parent->IsElement() ? map.Of(node.parent) : initial;
    ComputedStyle style;  // non-inherited properties at their initial values
    style.color = parent.color;
    style.fontSizePx = parent.fontSizePx;
    style.bold = parent.bold;
    style.italic = parent.italic;
    style.underline = parent.underline;
    style.textAlign = parent.textAlign;
    style.whiteSpace = parent.whiteSpace;
    style.listStyle = parent.listStyle;

    matched.clear();
    hints.clear();
    inlineDecls.clear();
    index.Collect(node, &matched);
    PresentationalHints(node, visited, &hints);
    for (size_t i = 0; i < hints.size(); ++i) matched.push_back(Matched{false, 1, 0, 0, int(i), &hints[i]});
    if (const std::string* attribute = node.Attribute("style")) {
      inlineDecls = ParseDeclarations(*attribute);
      for (size_t i = 0; i < inlineDecls.size(); ++i)
        matched.push_back(Matched{inlineDecls[i].important, 3, 0, 0, int(i), &inlineDecls[i]});
    }
    std::stable_sort(matched.begin(), matched.end());
    for (const Matched& match : matched)
      if (match.decl->property == "font-size") ApplyDeclaration(*match.decl, parent, &style);
    for (const Matched& match : matched)
      if (match.decl->property != "font-size") ApplyDeclaration(*match.decl, parent, &style);
    map.Set(&node, style);
    return true;
  });
  return map;
}

}  // namespace standin
