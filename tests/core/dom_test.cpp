// The Node tree operations.
#include <gtest/gtest.h>

#include "dom.h"

namespace standin {
namespace {

// Checks attribute and child editing on Node trees and the searches that walk them. A parent owns
// its children, while AppendChild and InsertBefore hand back raw pointers that the tests keep as
// handles. Such a handle lasts as long as its owner: the tree or, after RemoveChild, the returned
// pointer.
TEST(Dom, AttributesAndChildren) {
  auto div = MakeElement("DIV");
  EXPECT_EQ(div->name, "div");
  EXPECT_EQ(div->Attribute("id"), nullptr);
  div->SetAttribute("id", "a");
  div->SetAttribute("class", "c");
  // Setting an existing name replaces its value, so the count stays at two.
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
  // A null reference child is accepted. The comment's text doesn't show up in TextContent below.
  div->InsertBefore(MakeComment("c"), nullptr);
  EXPECT_EQ(div->children.front().get(), t0);
  EXPECT_EQ(t0->parent, div.get());
  EXPECT_EQ(div->TextContent(), "zero one two ");
  EXPECT_TRUE(span->IsElement("span"));
  EXPECT_FALSE(t1->IsElement());

  auto removed = div->RemoveChild(span);
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(removed->parent, nullptr);
  EXPECT_EQ(div->TextContent(), "zero one ");
  // The span is still alive through removed, so the pointer may be passed again; as it is no
  // longer a child, the result is null.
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
  // Two elements share this id, and the earlier one wins.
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
  // Depth comes before siblings: the b nested in the p is met before the b that follows it.
  EXPECT_EQ(FindFirstElement(*root, "b"), inner);
  EXPECT_EQ(FindFirstElement(*root, "div"), root.get());
  EXPECT_EQ(FindFirstElement(*root, "i"), nullptr);
}

TEST(Dom, ForEachStopsEarly) {
  auto root = MakeElement("div");
  for (int i = 0; i < 5; ++i) root->AppendChild(MakeElement("p"));
  int seen = 0;
  // The callback returns false on its third call, which must end the walk there.
  ForEachNode(*root, [&](Node&) { return ++seen < 3; });
  EXPECT_EQ(seen, 3);
}

}  // namespace
}  // namespace standin
