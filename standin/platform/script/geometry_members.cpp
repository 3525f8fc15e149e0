// Where elements are as scripts measure them, from the page's layout
// (brought up to date first): offset, client and scroll sizes, rectangles
// in the viewport, and scrolling an element into view.
#include "platform/script/node_object.h"
#include "platform/script/objects.h"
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

// The element's border box in document coordinates (empty: no box).
Rect BoxOf(NodeObject& self, const Node& node) {
  Page* page = LaidOut(self);
  if (!page || !self.context().InDocument(&node)) return Rect{};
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

Variant ScrollSize(NodeObject& self, Node& node, bool width) {
  Page* page = LaidOut(self);
  if (!page) return IntVariant(0);
  const LayoutResult& layout = page->layout();
  if (IsRoot(node) || IsBody(node))
    return IntVariant(width ? std::max(layout.contentWidth, layout.layoutWidth)
                            : std::max(layout.contentHeight, layout.viewportHeight));
  Rect box = BoxOf(self, node);
  return IntVariant(width ? box.width : box.height);
}

// scrollTop of the root scrolls the page; other elements do not scroll.
Variant ScrollTop(NodeObject& self, Node& node) {
  return IntVariant(IsRoot(node) || IsBody(node) ? self.context().PageScrollY() : 0);
}

void SetScrollTop(NodeObject& self, Node& node, const VARIANT& value) {
  Page* page = LaidOut(self);
  if (!page || !(IsRoot(node) || IsBody(node))) return;
  double y = VariantNumber(value);
  Events events = page->interaction().ScrollTo(y == y ? static_cast<int>(std::clamp(y, -1e9, 1e9)) : 0);
  if (events.scrolled) {
    self.context().host()->RepaintAll();
    self.context().PageScrolled();
  }
}

constexpr NodeMember kGeometryMembers[] = {
    {.name = L"offsetWidth", .get = [](NodeObject& self, Node& node) { return IntVariant(BoxOf(self, node).width); },
     .has = IsElementNode},
    {.name = L"offsetHeight", .get = [](NodeObject& self, Node& node) { return IntVariant(BoxOf(self, node).height); },
     .has = IsElementNode},
    {.name = L"offsetLeft",
     .get = [](NodeObject& self, Node& node) { return IntVariant(IsBody(node) ? 0 : BoxOf(self, node).x); },
     .has = IsElementNode},
    {.name = L"offsetTop",
     .get = [](NodeObject& self, Node& node) { return IntVariant(IsBody(node) ? 0 : BoxOf(self, node).y); },
     .has = IsElementNode},
    {.name = L"offsetParent",
     .get =
         [](NodeObject& self, Node& node) {
           if (IsRoot(node) || IsBody(node) || BoxOf(self, node).Empty()) return NullVariant();
           return NodeValue(self.context(), self.context().FirstElement("body"));
         },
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
    {.name = L"scrollTop", .get = ScrollTop, .put = SetScrollTop, .has = IsElementNode},
    {.name = L"scrollLeft", .get = [](NodeObject&, Node&) { return IntVariant(0); }, .put = [](NodeObject&, Node&, const VARIANT&) {},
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
           Events events = page->interaction().ScrollTo(top ? box.y : box.Bottom() - page->viewportHeight());
           if (events.scrolled) {
             self.context().host()->RepaintAll();
             self.context().PageScrolled();
           }
           return S_OK;
         },
     .has = IsElementNode},
};

}  // namespace

std::span<const NodeMember> GeometryMembers() { return kGeometryMembers; }

}  // namespace standin
