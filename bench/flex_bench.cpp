// Laying out flex containers nested in one another, each stretched to a
// taller sibling, against the same tree as plain blocks. Each level measures
// the rows inside it once before laying them out at their stretched height,
// so the figure grows with the depth (about 11 at 8, 22 at 16, 35 at 32
// deep); laid out again with every container around it, a row would be laid
// out twice as often per level, and the figure would double per level.
#include <string>

#include "bench.h"
#include "html_parser.h"
#include "layout.h"
#include "style.h"

namespace {

volatile int sink;

std::string Nested(int depth, const char* display) {
  std::string html = "<!DOCTYPE html><body>";
  for (int i = 0; i < depth; ++i)
    html += std::string("<div style='display:") + display + "'><div style='width:5px;height:" +
            std::to_string(1000 + 100 * (depth - i)) + "px'></div><div style='display:" + display +
            ";flex:1'><p>text in the row</p>";
  for (int i = 0; i < depth; ++i) html += "</div></div>";
  return html;
}

void Compare(const char* label, int depth) {
  auto flex = standin::ParseHtml(Nested(depth, "flex"));
  auto blocks = standin::ParseHtml(Nested(depth, "block"));
  standin::StyleMap flexStyles = standin::ComputeStyles(*flex), blockStyles = standin::ComputeStyles(*blocks);
  standin::FixedWidthMeasurer measurer;
  bench::Print(label, "the same tree as blocks",
               bench::Compare(
                   1, [&] { sink = standin::Layout(*flex, flexStyles, 800, measurer).contentHeight; },
                   [&] { sink = standin::Layout(*blocks, blockStyles, 800, measurer).contentHeight; }, 5));
}

}  // namespace

int main() {
  Compare("flex rows nested 8 deep, stretched", 8);
  Compare("flex rows nested 16 deep, stretched", 16);
  Compare("flex rows nested 32 deep, stretched", 32);
}
