// Text conversion against the bare system conversion it is built on.
#include <windows.h>

#include <string>

#include "bench.h"
#include "engine/text.h"

namespace {

// Each timed lambda writes its result here. A volatile write cannot be dropped, so the optimizer
// has to keep the conversion that produced the value.
volatile int sink;

void Compare(const char* label, const std::string& text) {
  const int repeat = 20000;
  // One wide unit per source byte, plus the terminator, is enough: a character of code page 936
  // takes one or two bytes and gives one unit.
  std::wstring raw(text.size() + 1, L'\0');
  long long bare = BestTicks(repeat, [&] {
    sink = ::MultiByteToWideChar(936, 0, text.c_str(), static_cast<int>(text.size()) + 1, raw.data(),
                                 static_cast<int>(raw.size()));
  });
  long long toWide = BestTicks(repeat, [&] { sink = engine::TextToWide(text.c_str()).length(); });
  std::string measured = std::string("TextToWide, ") + label;
  PrintRatio(measured.c_str(), "one MultiByteToWideChar pass", toWide, bare);

  engine::TextBlock block = engine::TextToWide(text.c_str());
  std::string narrow(text.size() + 1, '\0');
  long long bareBack = BestTicks(repeat, [&] {
    // length() is halved because it counts bytes, while this call wants wide units.
    sink = ::WideCharToMultiByte(936, 0, block.wide(), block.length() / 2, narrow.data(),
                                 static_cast<int>(narrow.size()), nullptr, nullptr);
  });
  long long toText = BestTicks(repeat, [&] { sink = engine::WideToText(block.get()).c_str()[0]; });
  measured = std::string("WideToText, ") + label;
  PrintRatio(measured.c_str(), "one WideCharToMultiByte pass", toText, bareBack);

  long long utf8 = BestTicks(repeat, [&] { sink = engine::TextToUtf8(text.c_str()).c_str()[0]; });
  measured = std::string("TextToUtf8, ") + label;
  // The divisor is the time of the first bare pass, so the ratio shows what the whole UTF-8
  // conversion costs beyond one widening step.
  PrintRatio(measured.c_str(), "one MultiByteToWideChar pass", utf8, bare);
}

}  // namespace

int main() {
  std::string url = "http://127.0.0.1:8917/题目/查询?q=中文&page=2";
  std::string page;
  while (page.size() < 4096) page += "题目查询 question lookup 中文文本。";
  Compare("a URL", url);
  Compare("4 KB of text", page);
}
