// libFuzzer entry: bytes as an HTML page, styled by its own <style> and style
// attributes, laid out for a view (its runs slices of the tree's text or of
// the layout's own) and turned into the display list of the whole page and
// of its first screen; never a crash or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "html_parser.h"
#include "layout.h"
#include "style.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  auto doc = standin::ParseHtml(std::string_view(reinterpret_cast<const char*>(data), size));
  standin::StyleMap styles = standin::ComputeStyles(*doc);
  standin::FixedWidthMeasurer measurer;
  standin::LayoutResult layout = standin::LayoutPage(*doc, styles, 300, 200, measurer);
  standin::BuildDisplayList(layout, standin::PaintState{}, measurer);
  standin::BuildViewportDisplayList(layout, standin::PaintState{}, measurer, 0);
  return 0;
}
