// Where elements are as scripts measure them, from the page's layout
// (brought up to date first): offset, client and scroll sizes, rectangles
// in the viewport, and scrolling an element into view.
#include "platform/script/node_object.h"
#include "platform/script/objects.h"
#include "platform/script/reflect.h"
#include "platform/script/script_context.h"

namespace standin {
namespace {

// A DOMRect: left, top, width, height and what follows from them.
class RectObject : public TableObject<RectObject> {
 public:
  RectObject(ScriptContext* context, Rect rect) : TableObject(context), rect_(rect) {}
  static std::span<const TableEntry<RectObject>> Table() {
    using Entry = TableEntry<RectObject>;
    static constexpr Entry kTable[] = {
        {.name = L"left", .get = [](RectObject& r) { return IntVariant(r.rect_.x); }},
        {.name = L"x", .get = [](RectObject& r) { return IntVariant(r.rect_.x); }},
        {.name = L"top", .get = [](RectObject& r) { return IntVariant(r.rect_.y); }},
        {.name = L"y", .get = [](RectObject& r) { return IntVariant(r.rect_.y); }},
        {.name = L"width", .get = [](RectObject& r) { return IntVariant(r.rect_.width); }},
        {.name = L"height", .get = [](RectObject& r) { return IntVariant(r.rect_.height); }},
        {.name = L"right", .get = [](RectObject& r) { return IntVariant(r.rect_.x + r.rect_.width); }},
        {.name = L"bottom", .get = [](RectObject& r) { return IntVariant(r.rect_.y + r.rect_.height); }},
    };
    return kTable;
  }

 private:
  Rect rect_;
};

// The page, laid out, while the context is open.
Page* LaidOut(NodeObject& self) {
  Page* page = self.context().page();
  if (page) page->EnsureLayout();
  return page;
}

// The element's border box in document coordinates (empty: no box): a
// block's own (what overflows it, or scrolls in it, is not of it); an
// inline element's, what its pieces cover.
Rect BoxOf(NodeObject& self, const Node& node) {
  Page* page = LaidOut(self);
  if (!page || !self.context().InDocument(&node)) return Rect{};
  for (const LayoutBlock& block : page->layout().blocks)
    if (block.node == &node) return block.rect;
  return page->layout().BoundsOf(&node);
}

bool IsRoot(const Node& node) { return node.IsElement("html") && node.parent && node.parent->type == Node::Type::Document; }
bool IsBody(const Node& node) { return node.IsElement("body") && node.parent && IsRoot(*node.parent); }

// The border of a block box on one side (0 top, 1 right, 2 bottom, 3 left), as layout drew it.
int BorderOf(Page& page, const Node& node, int side) {
  const LayoutResult& layout = page.layout();
  for (const LayoutBlock& block : layout.blocks)
    if (block.node == &node)
      return block.borders >= 0 && static_cast<size_t>(block.borders) < layout.borders.size()
                 ? layout.borders[block.borders].width[side]
                 : 0;
  return 0;
}

bool IsBlockBox(Page& page, const Node& node) {
  for (const LayoutBlock& block : page.layout().blocks)
    if (block.node == &node) return true;
  return false;
}

Variant ClientSize(NodeObject& self, Node& node, bool width) {
  Page* page = LaidOut(self);
  if (!page) return IntVariant(0);
  const LayoutResult& layout = page->layout();
  if (IsRoot(node)) return IntVariant(width ? layout.layoutWidth : layout.viewportHeight);
  if (!IsBlockBox(*page, node)) return IntVariant(0);
  Rect box = BoxOf(self, node);
  int border = width ? BorderOf(*page, node, 1) + BorderOf(*page, node, 3) : BorderOf(*page, node, 0) + BorderOf(*page, node, 2);
  return IntVariant(std::max(0, (width ? box.width : box.height) - border));
}

// A box whose content scrolls inside it, while the context is open.
const ScrollBox* ScrollBoxOf(NodeObject& self, const Node& node) {
  Page* page = self.context().page();
  return page && self.context().InDocument(&node) ? page->ScrollBoxOf(&node) : nullptr;
}

Variant ScrollSize(NodeObject& self, Node& node, bool width) {
  Page* page = LaidOut(self);
  if (!page) return IntVariant(0);
  const LayoutResult& layout = page->layout();
  if (IsRoot(node) || IsBody(node))
    return IntVariant(width ? std::max(layout.contentWidth, layout.layoutWidth)
                            : std::max(layout.contentHeight, layout.viewportHeight));
  if (const ScrollBox* box = ScrollBoxOf(self, node)) return IntVariant(width ? box->scrollWidth : box->scrollHeight);
  Rect box = BoxOf(self, node);
  return IntVariant(width ? box.width : box.height);
}

// What an element's offsets are measured from: its nearest positioned
// ancestor, or, for an element not positioned itself, a nearer td, th or
// table; else the body. None for the root, the body, a fixed element and an
// element without a box.
Node* OffsetParent(NodeObject& self, Node& node) {
  Page* page = LaidOut(self);
  if (!page || IsRoot(node) || IsBody(node) || BoxOf(self, node).Empty()) return nullptr;
  const Position position = page->StyleOf(&node).position;
  if (position == Position::Fixed) return nullptr;
  for (Node* ancestor = node.parent; ancestor && ancestor->IsElement(); ancestor = ancestor->parent) {
    if (IsBody(*ancestor) || page->StyleOf(ancestor).position != Position::Static) return ancestor;
    if (position == Position::Static && IsTag<"td th table">(*ancestor)) return ancestor;
  }
  return self.context().FirstElement("body");
}

// offsetLeft and offsetTop: from the offset parent's padding edge (the
// document's origin for the body).
Variant OffsetOf(NodeObject& self, Node& node, bool left) {
  Node* parent = OffsetParent(self, node);
  Rect box = BoxOf(self, node);
  if (!parent) return IntVariant(IsBody(node) ? 0 : left ? box.x : box.y);
  if (IsBody(*parent)) return IntVariant(left ? box.x : box.y);
  Rect from = BoxOf(self, *parent);
  Page* page = self.context().page();
  int border = page ? BorderOf(*page, *parent, left ? 3 : 0) : 0;
  return IntVariant(left ? box.x - from.x - border : box.y - from.y - border);
}

// scrollTop and scrollLeft: of the root, the page's; of a box whose content
// scrolls, the box's; 0 for the rest.
Variant ScrollOffset(NodeObject& self, Node& node, bool left) {
  if (IsRoot(node) || IsBody(node)) return IntVariant(left ? 0 : self.context().PageScrollY());
  if (!ScrollBoxOf(self, node)) return IntVariant(0);
  auto [x, y] = self.context().page()->BoxScroll(&node);
  return IntVariant(left ? x : y);
}

// Setting them scrolls the page or the box (within its content), and the
// scroll event follows.
void SetScrollOffset(NodeObject& self, Node& node, const VARIANT& value, bool left) {
  Page* page = LaidOut(self);
  if (!page) return;
  double number = VariantNumber(value);
  const int to = number == number ? static_cast<int>(std::clamp(number, -1e9, 1e9)) : 0;
  if (IsRoot(node) || IsBody(node)) {
    if (left) return;  // the page does not scroll sideways
    if (page->interaction().ScrollTo(to).scrolled) {
      self.context().host()->RepaintAll();
      self.context().PageScrolled();
    }
    return;
  }
  if (!ScrollBoxOf(self, node)) return;
  auto [x, y] = page->BoxScroll(&node);
  if (page->ScrollBoxTo(&node, left ? to : x, left ? y : to)) {
    self.context().host()->RepaintAll();
    self.context().BoxScrolled(node);
  }
}

HRESULT ScrollElement(NodeObject& self, Node& node, const Args& args, bool by) {
  const int left = ScrollOffset(self, node, true).v.lVal, top = ScrollOffset(self, node, false).v.lVal;
  Variant x, y;
  if (IDispatch* options = args.Object(0)) {
    x = PropertyOf(options, L"left");
    y = PropertyOf(options, L"top");
  } else {
    if (args[0]) x = Variant(*args[0]);
    if (args[1]) y = Variant(*args[1]);
  }
  // What is not given stays (by: moves by nothing).
  auto target = [&](const Variant& given, int now) {
    double number = VariantNumber(given.v);
    if (given.v.vt == VT_EMPTY || number != number) return now;
    return static_cast<int>(std::clamp(number + (by ? now : 0), -1e9, 1e9));
  };
  SetScrollOffset(self, node, IntVariant(target(x, left)).v, true);
  SetScrollOffset(self, node, IntVariant(target(y, top)).v, false);
  return S_OK;
}

constexpr NodeMember kGeometryMembers[] = {
    {.name = L"offsetWidth", .get = [](NodeObject& self, Node& node) { return IntVariant(BoxOf(self, node).width); },
     .has = IsElementNode},
    {.name = L"offsetHeight", .get = [](NodeObject& self, Node& node) { return IntVariant(BoxOf(self, node).height); },
     .has = IsElementNode},
    {.name = L"offsetLeft", .get = [](NodeObject& self, Node& node) { return OffsetOf(self, node, true); },
     .has = IsElementNode},
    {.name = L"offsetTop", .get = [](NodeObject& self, Node& node) { return OffsetOf(self, node, false); },
     .has = IsElementNode},
    {.name = L"offsetParent",
     .get = [](NodeObject& self, Node& node) { return NodeValue(self.context(), OffsetParent(self, node)); },
     .has = IsElementNode},
    {.name = L"clientWidth", .get = [](NodeObject& self, Node& node) { return ClientSize(self, node, true); },
     .has = IsElementNode},
    {.name = L"clientHeight", .get = [](NodeObject& self, Node& node) { return ClientSize(self, node, false); },
     .has = IsElementNode},
    {.name = L"clientLeft",
     .get = [](NodeObject& self, Node& node) {
       Page* page = LaidOut(self);
       return IntVariant(page ? BorderOf(*page, node, 3) : 0);
     },
     .has = IsElementNode},
    {.name = L"clientTop",
     .get = [](NodeObject& self, Node& node) {
       Page* page = LaidOut(self);
       return IntVariant(page ? BorderOf(*page, node, 0) : 0);
     },
     .has = IsElementNode},
    {.name = L"scrollWidth", .get = [](NodeObject& self, Node& node) { return ScrollSize(self, node, true); },
     .has = IsElementNode},
    {.name = L"scrollHeight", .get = [](NodeObject& self, Node& node) { return ScrollSize(self, node, false); },
     .has = IsElementNode},
    {.name = L"scrollTop",
     .get = [](NodeObject& self, Node& node) { return ScrollOffset(self, node, false); },
     .put = [](NodeObject& self, Node& node, const VARIANT& value) { SetScrollOffset(self, node, value, false); },
     .has = IsElementNode},
    {.name = L"scrollLeft",
     .get = [](NodeObject& self, Node& node) { return ScrollOffset(self, node, true); },
     .put = [](NodeObject& self, Node& node, const VARIANT& value) { SetScrollOffset(self, node, value, true); },
     .has = IsElementNode},
    {.name = L"getBoundingClientRect",
     .call =
         [](NodeObject& self, Node& node, const Args&, Variant& result, EXCEPINFO*) {
           Rect box = BoxOf(self, node);
           if (!box.Empty()) box.y -= self.context().PageScrollY();
           result = DispatchVariant(MakeCounted<RectObject>(&self.context(), box).get());
           return S_OK;
         },
     .has = IsElementNode},
    {.name = L"getClientRects",
     .call =
         [](NodeObject& self, Node& node, const Args&, Variant& result, EXCEPINFO*) {
           Rect box = BoxOf(self, node);
           std::vector<Variant> rects;
           if (!box.Empty()) {
             box.y -= self.context().PageScrollY();
             rects.push_back(DispatchVariant(MakeCounted<RectObject>(&self.context(), box).get()));
           }
           result = DispatchVariant(MakeValueList(&self.context(), std::move(rects)).get());
           return S_OK;
         },
     .has = IsElementNode},
    {.name = L"scrollIntoView",
     .call =
         [](NodeObject& self, Node& node, const Args& args, Variant&, EXCEPINFO*) {
           Rect box = BoxOf(self, node);
           Page* page = self.context().page();
           if (box.Empty() || !page) return S_OK;
           bool top = !args.size() || args[0]->vt == VT_EMPTY || args.Truth(0) || args.Object(0);
           // The boxes it is in bring it into their view, innermost first, then the page.
           for (Node* ancestor = node.parent; ancestor && ancestor->IsElement(); ancestor = ancestor->parent) {
             const ScrollBox* scroller = ScrollBoxOf(self, *ancestor);
             if (!scroller) continue;
             Rect view = BoxOf(self, *ancestor);
             view.y += BorderOf(*page, *ancestor, 0);
             const int y = page->BoxScroll(ancestor).second;
             const int to = y + (top ? box.y - view.y : box.Bottom() - (view.y + scroller->clientHeight));
             SetScrollOffset(self, *ancestor, IntVariant(to).v, false);
             box = BoxOf(self, node);
           }
           Events events = page->interaction().ScrollTo(top ? box.y : box.Bottom() - page->viewportHeight());
           if (events.scrolled) {
             self.context().host()->RepaintAll();
             self.context().PageScrolled();
           }
           return S_OK;
         },
     .has = IsElementNode},
    // scrollTo(x, y) or scrollTo({left, top}); scrollBy the same, from where it is.
    {.name = L"scrollTo",
     .call = [](NodeObject& self, Node& node, const Args& args, Variant&,
                EXCEPINFO*) { return ScrollElement(self, node, args, false); },
     .has = IsElementNode},
    {.name = L"scrollBy",
     .call = [](NodeObject& self, Node& node, const Args& args, Variant&,
                EXCEPINFO*) { return ScrollElement(self, node, args, true); },
     .has = IsElementNode},
};

}  // namespace

std::span<const NodeMember> GeometryMembers() { return kGeometryMembers; }

}  // namespace standin
