// libFuzzer entry: CSS parsing, colour parsing, the cascade and layout of a
// small tree styled by the input, never crash (ASan/UBSan). Built by the host
// build (tests/host) with clang; `make fuzz` runs it for a minute.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "css.h"
#include "dom.h"
#include "interaction.h"
#include "layout.h"
#include "style.h"

using namespace standin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  StyleSheet sheet = ParseStyleSheet(text);
  (void)sheet;
  auto decls = ParseDeclarations(text);
  Color c;
  ParseColor(text, &c);
  std::vector<Selector> sels;
  ParseSelectorList(text, &sels);

  // A small document styled by the input, as a <style> block and as style attributes.
  auto doc = MakeDocument();
  Node* html = doc->AppendChild(MakeElement("html"));
  Node* head = html->AppendChild(MakeElement("head"));
  Node* style = head->AppendChild(MakeElement("style"));
  style->AppendChild(MakeText(text));
  Node* body = html->AppendChild(MakeElement("body"));
  body->SetAttribute("style", text);
  Node* div = body->AppendChild(MakeElement("div"));
  div->SetAttribute("class", "a b");
  div->SetAttribute("id", "x");
  div->SetAttribute("style", text);
  div->AppendChild(MakeText("Hello world \xE4\xB8\xAD\xE6\x96\x87 text"));
  Node* ul = div->AppendChild(MakeElement("ul"));
  Node* li = ul->AppendChild(MakeElement("li"));
  li->SetAttribute("style", text);
  li->AppendChild(MakeText("item"));
  Node* input = div->AppendChild(MakeElement("input"));
  input->SetAttribute("style", text);
  Node* table = body->AppendChild(MakeElement("table"));
  Node* tr = table->AppendChild(MakeElement("tr"));
  tr->AppendChild(MakeElement("td"))->AppendChild(MakeText("cell one"));
  tr->AppendChild(MakeElement("td"))->SetAttribute("style", text);

  StyleMap styles = ComputeStyles(*doc);
  FixedWidthMeasurer m;
  LayoutResult layout = LayoutPage(*doc, styles, 200, 100, m);
  Interaction in(m);
  in.SetLayout(&layout);
  in.KeyDown(Key::Tab);
  in.InsertText(text.substr(0, 64));
  in.Wheel(-120);
  DisplayList dl = BuildViewportDisplayList(layout, in.MakePaintState(), m, in.ScrollY());
  (void)dl;
  return 0;
}
