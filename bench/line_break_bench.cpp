// Laying out a word far wider than its line against measuring that word
// once: the figure stays flat as the word grows when breaking is linear
// (a quadratic break would grow with the word's length).
#include <string>

#include "bench.h"
#include "html_parser.h"
#include "layout.h"
#include "style.h"

namespace {

volatile int sink;

void Compare(const char* label, size_t length) {
  auto doc = standin::ParseHtml("<body>" + std::string(length, 'w') + "</body>");
  standin::StyleMap styles = standin::ComputeStyles(*doc);
  standin::FixedWidthMeasurer measurer;
  const std::string word(length, 'w');
  bench::Print(label, "one measurement of the word",
               bench::Compare(
                   1, [&] { sink = standin::Layout(*doc, styles, 400, measurer).contentHeight; },
                   [&] { sink = measurer.Width(word, standin::FontSpec{}); }, 5));
}

}  // namespace

int main() {
  Compare("layout of a 16k-character word", 16 * 1024);
  Compare("layout of a 128k-character word", 128 * 1024);
  Compare("layout of a 1M-character word", 1024 * 1024);
}
