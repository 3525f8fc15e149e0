// The Node tree operations.
#include <gtest/gtest.h>

#include "dom.h"

namespace standin {
namespace {

// Builds small trees through the Make functions and checks how they are edited, searched, walked,
// cloned and freed. A parent owns its children through unique_ptr; AppendChild and InsertBefore
// take over the node and return a plain pointer to it, which the tests keep for comparisons and
// further nesting. Such a pointer is good only while the tree, or the unique_ptr that RemoveChild
// returns, still holds the node. Two tests build chains hundreds of thousands of elements deep,
// where one stack frame per level would likely exhaust the stack.
TEST(Dom, AttributesAndChildren) {
  auto div = MakeElement("DIV");
  EXPECT_EQ(div->name, "div");
  EXPECT_EQ(div->Attribute("id"), nullptr);
  div->SetAttribute("id", "a");
  div->SetAttribute("class", "c");
  // Setting id again replaces its value instead of adding a second entry, so the size below is 2
  // and not 3.
  div->SetAttribute("id", "b");
  ASSERT_NE(div->Attribute("id"), nullptr);
  EXPECT_EQ(*div->Attribute("id"), "b");
  EXPECT_EQ(div->attributes.size(), 2u);
  div->RemoveAttribute("id");
  EXPECT_EQ(div->Attribute("id"), nullptr);
  EXPECT_EQ(div->attributes.size(), 1u);

  Node* t1 = div->AppendChild(MakeText("one "));
  Node* span = div->AppendChild(MakeElement("span"));
  span->AppendChild(MakeText("two "));
  Node* t0 = div->InsertBefore(MakeText("zero "), t1);
  // A null reference node puts the comment last; TextContent leaves its text out, giving "zero one
  // two ".
  div->InsertBefore(MakeComment("c"), nullptr);
  EXPECT_EQ(div->children.front().get(), t0);
  EXPECT_EQ(t0->parent, div.get());
  EXPECT_EQ(div->TextContent(), "zero one two ");
  EXPECT_TRUE(span->IsElement("span"));
  EXPECT_FALSE(t1->IsElement());

  // removed now owns span, so the pointer stays usable for the second RemoveChild, which finds no
  // such child and returns null.
  auto removed = div->RemoveChild(span);
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(removed->parent, nullptr);
  EXPECT_EQ(div->TextContent(), "zero one ");
  EXPECT_EQ(div->RemoveChild(span), nullptr);
  EXPECT_EQ(div->AppendChild(nullptr), nullptr);

  auto doc = MakeDocument();
  EXPECT_EQ(doc->type, Node::Type::Document);
  EXPECT_EQ(MakeDoctype("html")->type, Node::Type::Doctype);
}

TEST(Dom, FindElementByIdTakesTheFirstElementInDocumentOrder) {
  auto root = MakeElement("div");
  Node* first = root->AppendChild(MakeElement("p"));
  first->SetAttribute("id", "x");
  Node* nested = first->AppendChild(MakeElement("span"));
  nested->SetAttribute("id", "y");
  root->AppendChild(MakeElement("p"))->SetAttribute("id", "x");
  EXPECT_EQ(FindElementById(*root, "x"), first);
  EXPECT_EQ(FindElementById(*root, "y"), nested);
  EXPECT_EQ(FindElementById(*root, "z"), nullptr);
  EXPECT_EQ(FindElementById(*root, ""), nullptr);
}

TEST(Dom, FindFirstElementTakesTheFirstInDocumentOrderRootIncluded) {
  auto root = MakeElement("div");
  Node* outer = root->AppendChild(MakeElement("p"));
  Node* inner = outer->AppendChild(MakeElement("b"));
  root->AppendChild(MakeElement("b"));
  root->AppendChild(MakeText("b"));
  EXPECT_EQ(FindFirstElement(*root, "b"), inner);
  EXPECT_EQ(FindFirstElement(*root, "div"), root.get());
  EXPECT_EQ(FindFirstElement(*root, "i"), nullptr);
}

TEST(Dom, ForEachStopsEarly) {
  auto root = MakeElement("div");
  for (int i = 0; i < 5; ++i) root->AppendChild(MakeElement("p"));
  int seen = 0;
  // The callback returns 1 < 3, 2 < 3, then 3 < 3, which is false and ends the walk at the third
  // of six nodes.
  ForEachNode(*root, [&](Node&) { return ++seen < 3; });
  EXPECT_EQ(seen, 3);
}

// The trace gets <name on entry and >name on leaving. Skipping the children of b also drops its
// leave call, so the second row goes from <b straight to <d. Stopping at e makes no leave call for
// e or for the still open d and a, and WalkTree returns false; a skip, even at the root, still
// counts as finished.
TEST(Dom, WalkTreeEntersAndLeavesInDocumentOrder) {
  auto root = MakeElement("a");
  Node* b = root->AppendChild(MakeElement("b"));
  b->AppendChild(MakeElement("c"));
  root->AppendChild(MakeElement("d"))->AppendChild(MakeElement("e"));
  root->AppendChild(MakeElement("f"));
  struct Case {
    const char* skip;  // the element whose children are skipped
    const char* stop;  // the element that ends the walk
    const char* trace;
    bool finished;
  };
  const Case cases[] = {
      {"", "", "<a<b<c>c>b<d<e>e>d<f>f>a", true},
      {"b", "", "<a<b<d<e>e>d<f>f>a", true},
      {"", "e", "<a<b<c>c>b<d<e", false},
      {"a", "", "<a", true},
  };
  for (const Case& c : cases) {
    std::string trace;
    bool finished = WalkTree(
        *root,
        [&](Node& node) {
          trace += "<" + node.name;
          if (node.name == c.stop) return WalkStep::Stop;
          return node.name == c.skip ? WalkStep::SkipChildren : WalkStep::Continue;
        },
        [&](Node& node) { trace += ">" + node.name; });
    EXPECT_EQ(trace, c.trace) << "skip " << c.skip << ", stop " << c.stop;
    EXPECT_EQ(finished, c.finished) << "skip " << c.skip << ", stop " << c.stop;
  }
  const Node& constRoot = *root;
  int elements = 0;
  // The increment comes first, so the result is nonzero and the walk goes on after each element; a
  // node of another type would end it. The six are a to f.
  ForEachNode(constRoot, [&](const Node& node) { return node.IsElement() && ++elements; });
  EXPECT_EQ(elements, 6);
}

// A script can nest elements without bound (appendChild in a loop): walking,
// reading and freeing such a tree takes no stack proportional to its depth.
TEST(Dom, DeepTreesAreWalkedAndFreedWithoutRecursion) {
  constexpr size_t kDepth = 300000;
  auto root = MakeElement("div");
  Node* deepest = root.get();
  for (size_t i = 0; i < kDepth; ++i) deepest = deepest->AppendChild(MakeElement("span"));
  deepest->SetAttribute("id", "bottom");
  deepest->AppendChild(MakeText("x"));
  // Depth counts the ancestors: root is at 0 and the last span at kDepth.
  EXPECT_EQ(NodeDepth(*deepest), kDepth);
  size_t visited = 0;
  EXPECT_TRUE(ForEachNode(*root, [&](Node&) { return ++visited > 0; }));
  // The spans, plus the root and the text node.
  EXPECT_EQ(visited, kDepth + 2);
  EXPECT_EQ(FindElementById(*root, "bottom"), deepest);
  EXPECT_EQ(root->TextContent(), "x");
  // Destroys the whole chain within the test; deepest dangles from here on.
  root.reset();
}

// Known element and attribute names are one shared string, other names a
// node's own; either kind copies, moves and compares as the text it holds.
TEST(Dom, NamesOfKnownElementsAreShared) {
  auto first = MakeElement("td"), second = MakeElement("TD");
  EXPECT_EQ(second->name, "td");
  // Equal data pointers show one shared string; comparing the text could not tell it from two
  // equal copies.
  EXPECT_EQ(first->name.data(), second->name.data());
  auto custom = MakeElement("x-widget"), other = MakeElement("x-widget");
  EXPECT_NE(custom->name.data(), other->name.data());
  EXPECT_TRUE(custom->name == other->name);
  EXPECT_FALSE(custom->name == first->name);
  auto svg = MakeElement("svg");
  // Assigning a name keeps its case, whereas MakeElement lowers it, as TD above became td.
  svg->name = "foreignObject";  // the foreign elements keep their case
  EXPECT_EQ(svg->name, "foreignObject");

  NodeName copy = custom->name;
  EXPECT_EQ(copy, "x-widget");
  // A name the node owns is copied into storage of its own, while assigning a shared one below
  // keeps the same pointer.
  EXPECT_NE(copy.data(), custom->name.data());
  NodeName moved = std::move(copy);
  EXPECT_EQ(moved, "x-widget");
  moved = first->name;
  EXPECT_EQ(moved.data(), first->name.data());
  moved = NodeName("y-thing");
  EXPECT_EQ("<" + moved + ">", "<y-thing>");
  EXPECT_TRUE(NodeName().empty());
  EXPECT_EQ(NodeName(""), NodeName());
  EXPECT_LT(NodeName("a"), NodeName("b"));
  EXPECT_EQ(CloneNode(*custom, false)->name, "x-widget");

  // Attribute names alike.
  first->SetAttribute("class", "a");
  second->SetAttribute("class", "b");
  custom->SetAttribute("data-rank", "1");
  EXPECT_EQ(first->attributes[0].first.data(), second->attributes[0].first.data());
  EXPECT_EQ(*custom->Attribute("data-rank"), "1");
  EXPECT_EQ(*CloneNode(*custom, false)->Attribute("data-rank"), "1");
}

// A copy has the node's name, attributes, text and live value, and (deep)
// copies of its descendants in order; a tree of any depth, without recursion.
TEST(Dom, ClonesAreCopiesAtAnyDepth) {
  auto form = MakeElement("form");
  form->SetAttribute("id", "f");
  Node* input = form->AppendChild(MakeElement("input"));
  // The live value is held apart from the attributes, so a clone has to copy it separately.
  input->value = std::make_unique<std::string>("typed");
  form->AppendChild(MakeText("a"));
  form->AppendChild(MakeComment("c"));
  std::unique_ptr<Node> shallow = CloneNode(*form, false);
  EXPECT_EQ(shallow->name, "form");
  EXPECT_EQ(*shallow->Attribute("id"), "f");
  EXPECT_TRUE(shallow->children.empty());
  std::unique_ptr<Node> deep = CloneNode(*form, true);
  ASSERT_EQ(deep->children.size(), 3u);
  ASSERT_TRUE(deep->children[0]->value);
  EXPECT_EQ(*deep->children[0]->value, "typed");
  EXPECT_EQ(deep->children[0]->parent, deep.get());
  EXPECT_EQ(deep->children[1]->text, "a");
  EXPECT_EQ(deep->children[2]->type, Node::Type::Comment);
  EXPECT_NE(deep->children[0].get(), input);
  EXPECT_EQ(deep->parent, nullptr);

  auto root = MakeElement("div");
  Node* deepest = root.get();
  for (int i = 0; i < 200000; ++i) deepest = deepest->AppendChild(MakeElement("b"));
  deepest->AppendChild(MakeText("end"));
  std::unique_ptr<Node> copy = CloneNode(*root, true);
  // The only text sits below 200000 nested elements, so finding it shows that the copy reached the
  // bottom.
  EXPECT_EQ(copy->TextContent(), "end");
}

TEST(Dom, AFragmentHoldsChildrenOfNoDocument) {
  auto fragment = MakeFragment();
  EXPECT_EQ(fragment->type, Node::Type::Fragment);
  fragment->AppendChild(MakeElement("p"))->AppendChild(MakeText("x"));
  EXPECT_EQ(fragment->TextContent(), "x");
  EXPECT_EQ(CloneNode(*fragment, true)->type, Node::Type::Fragment);
}

}  // namespace
}  // namespace standin
