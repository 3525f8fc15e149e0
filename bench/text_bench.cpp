// Text conversion, 64 bytes to 1 MB, against the least the system needs for
// the same result: a fresh buffer (the result is new memory) and one raw
// conversion pass each way the job goes (code page 936 to UTF-16; UTF-16 to
// code page 936; code page 936 to UTF-16 to UTF-8, as the system converts
// between code pages only through UTF-16).
#include <windows.h>

#include <string>

#include "bench.h"
#include "engine/text.h"

namespace {

// Each timed lambda writes its result here. A volatile write cannot be dropped, so the optimizer
// has to keep the conversion that produced the value.
volatile int sink;

// One raw pass into a fresh buffer as large as the result can be.
int RawToWide(const std::string& text) {
  int units = static_cast<int>(text.size()) + 1;
  auto* wide = static_cast<wchar_t*>(::HeapAlloc(::GetProcessHeap(), 0, units * sizeof(wchar_t)));
  int made = ::MultiByteToWideChar(936, 0, text.c_str(), units, wide, units);
  ::HeapFree(::GetProcessHeap(), 0, wide);
  return made;
}

int RawToNarrow(unsigned codePage, const wchar_t* wide, int units) {
  int bytes = units * 3;
  auto* narrow = static_cast<char*>(::HeapAlloc(::GetProcessHeap(), 0, bytes));
  int made = ::WideCharToMultiByte(codePage, 0, wide, units, narrow, bytes, nullptr, nullptr);
  ::HeapFree(::GetProcessHeap(), 0, narrow);
  return made;
}

int RawToUtf8(const std::string& text) {
  int units = static_cast<int>(text.size()) + 1;
  auto* wide = static_cast<wchar_t*>(::HeapAlloc(::GetProcessHeap(), 0, units * sizeof(wchar_t)));
  int made = ::MultiByteToWideChar(936, 0, text.c_str(), units, wide, units);
  made = RawToNarrow(CP_UTF8, wide, made);
  ::HeapFree(::GetProcessHeap(), 0, wide);
  return made;
}

void Compare(const char* size, size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += "题目查询 question lookup 中文文本。";
  text.resize(bytes);
  if (bytes > 1 && static_cast<unsigned char>(text.back()) >= 0x80) text.back() = 'x';  // no cut character
  const int repeat = static_cast<int>(std::max<size_t>(1, (1 << 20) / bytes));
  engine::TextBlock block = engine::TextToWide(text.c_str());
  const wchar_t* wide = block.wide();
  const int units = block.length() / 2;

  std::string label = std::string("TextToWide, ") + size;
  bench::Print(label.c_str(), "a fresh buffer, one MultiByteToWideChar pass",
               bench::Compare(
                   repeat, [&] { sink = engine::TextToWide(text.c_str()).length(); }, [&] { sink = RawToWide(text); }));
  label = std::string("WideToText, ") + size;
  bench::Print(label.c_str(), "a fresh buffer, one WideCharToMultiByte pass",
               bench::Compare(
                   repeat, [&] { sink = engine::WideToText(block.get()).c_str()[0]; },
                   [&] { sink = RawToNarrow(936, wide, units); }));
  label = std::string("TextToUtf8, ") + size;
  bench::Print(label.c_str(), "fresh buffers, one pass to UTF-16, one to UTF-8",
               bench::Compare(
                   repeat, [&] { sink = engine::TextToUtf8(text.c_str()).c_str()[0]; }, [&] { sink = RawToUtf8(text); }));
}

}  // namespace

int main() {
  Compare("64 B", 64);
  Compare("4 KB", 4 << 10);
  Compare("64 KB", 64 << 10);
  Compare("1 MB", 1 << 20);
}
