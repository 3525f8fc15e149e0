// Memory a document takes per byte of its source: the tree, its styles, its
// layout and its display lists, for a text-heavy page, a 2,000-row table and
// a page of dense markup. Every allocation of the program is counted as the
// heap holds it (rounded up to 8 bytes, with an 8-byte header), and each
// figure is what the stage adds and keeps, over the page's source size; the
// peak is the most held at any moment from parsing to the laid-out page.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "html_parser.h"
#include "layout.h"
#include "style.h"

namespace {

long long held = 0;  // bytes of the blocks alive now, as the heap holds them
long long peak = 0;  // the most held since it was last reset

size_t Held(size_t size) { return ((size + 7) & ~size_t(7)) + 8; }

}  // namespace

// Each block carries its size in front of it, 8 bytes, so that operator
// delete knows what it gives back.
void* operator new(size_t size) {
  void* block = std::malloc(size + 8);
  if (!block) throw std::bad_alloc();
  *static_cast<size_t*>(block) = size;
  held += Held(size);
  if (held > peak) peak = held;
  return static_cast<char*>(block) + 8;
}
void operator delete(void* pointer) noexcept {
  if (!pointer) return;
  char* block = static_cast<char*>(pointer) - 8;
  held -= Held(*reinterpret_cast<size_t*>(block));
  std::free(block);
}
void operator delete(void* pointer, size_t) noexcept { operator delete(pointer); }

namespace {

// Paragraphs of mixed Latin and Chinese words, as the page benchmark shows.
std::string TextPage(size_t bytes) {
  std::string page = "<!doctype html><body>";
  const char* syllables[] = {"ques", "tion", "an", "swer", "look", "up", "题目", "答案", "查询", "ka", "lo", "mi"};
  uint32_t seed = 12345;
  while (page.size() < bytes) {
    page += "<p>";
    for (int word = 0; word < 60; ++word) {
      seed = seed * 1103515245 + 12345;
      page += syllables[(seed >> 8) % 12];
      page += syllables[(seed >> 16) % 12];
      page += std::to_string((seed >> 20) % 100) + " ";
    }
    page += "</p>\n";
  }
  return page + "</body>";
}

std::string TablePage(int rows) {
  std::string page = "<!doctype html><body><table border=1>";
  for (int row = 0; row < rows; ++row) {
    page += "<tr>";
    for (int column = 0; column < 3; ++column)
      page += "<td>cell " + std::to_string(row) + "." + std::to_string(column) + " 单元</td>";
    page += "</tr>";
  }
  return page + "</table></body>";
}

// Short elements with attributes, links and inline markup: a list of results.
std::string MarkupPage(size_t bytes) {
  std::string page = "<!doctype html><body><ul class=results>";
  for (int i = 0; page.size() < bytes; ++i) {
    std::string n = std::to_string(i);
    page += "<li class=result id=r" + n + "><a href=\"/q?id=" + n + "\" class=title>question " + n +
            "</a> <span class=tag>tag</span><b>" + n + "</b></li>";
  }
  return page + "</ul></body>";
}

void Measure(const char* name, const std::string& source) {
  const double bytes = double(source.size());
  long long start = held;
  peak = held;
  auto document = standin::ParseHtml(source);
  long long tree = held - start;
  standin::StyleMap styles = standin::ComputeStyles(*document);
  long long style = held - start - tree;
  standin::FixedWidthMeasurer measurer;
  standin::LayoutResult layout = standin::LayoutPage(*document, styles, 800, 600, measurer);
  long long boxes = held - start - tree - style;
  const long long highest = peak - start;
  long long list;
  {
    long long before = held;
    standin::DisplayList whole = standin::BuildDisplayList(layout, standin::PaintState{}, measurer);
    list = held - before;
  }
  long long screen;
  {
    long long before = held;
    standin::DisplayList shown = standin::BuildViewportDisplayList(layout, standin::PaintState{}, measurer, 0);
    screen = held - before;
  }
  std::printf("%-16s %4.2f MB: tree %4.1f  styles %4.1f  layout %4.1f  = %4.1f kept (peak %4.1f); "
              "display list %4.1f, one screen %.3f bytes a byte\n",
              name, bytes / (1 << 20), double(tree) / bytes, double(style) / bytes, double(boxes) / bytes,
              double(tree + style + boxes) / bytes, double(highest) / bytes, double(list) / bytes,
              double(screen) / bytes);
  std::fflush(stdout);
}

}  // namespace

int main() {
  Measure("text", TextPage(1 << 20));
  Measure("2,000-row table", TablePage(2000));
  Measure("dense markup", MarkupPage(1 << 20));
}
