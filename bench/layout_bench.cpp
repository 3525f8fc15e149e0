// Laying a long page out again after the view grew 1 px narrower, against
// one pass of layout over the page: the scroll bar it had is kept in one pass.
#include <string>

#include "bench.h"
#include "html_parser.h"
#include "layout.h"
#include "style.h"

namespace {

volatile int sink;

}  // namespace

int main() {
  std::string html = "<body>";
  for (int i = 0; i < 2000; ++i) html += "<p>a line of words on a long page, row " + std::to_string(i) + "</p>";
  auto doc = standin::ParseHtml(html);
  standin::StyleMap styles = standin::ComputeStyles(*doc);
  standin::FixedWidthMeasurer measurer;
  standin::LayoutResult shown = standin::LayoutPage(*doc, styles, 800, 600, measurer);
  standin::LayoutResult resized = standin::LayoutPage(*doc, styles, 799, 600, measurer, shown.scrollBar);
  bench::PrintCount("relayout after a 1 px resize: passes", "one pass", resized.passes, 1);
  bench::Print("relayout after a 1 px resize", "one layout pass at that width",
               bench::Compare(
                   1,
                   [&] { sink = standin::LayoutPage(*doc, styles, 799, 600, measurer, true).contentHeight; },
                   [&] {
                     sink = standin::Layout(*doc, styles, 799 - standin::kScrollBarWidth, measurer).contentHeight;
                   },
                   5));
}
