#include "engine/text.h"

#include <cstring>

#include "engine/engine_api.h"

namespace engine {

namespace {

// Program text and blocks come from the process heap.
void* AllocateZeroed(size_t bytes) { return api::HeapAlloc(api::GetProcessHeap(), HEAP_ZERO_MEMORY, bytes); }

// A program text buffer of `bytes` bytes plus its terminator, which is written
// before anything else, so the text never runs past the buffer.
ProgramText AllocateText(size_t bytes) {
  // The extra byte is the terminator's: 3 text bytes take 4, and 0 bytes still give a valid empty
  // text.
  auto* text = static_cast<char*>(api::HeapAlloc(api::GetProcessHeap(), 0, bytes + 1));
  if (text) text[bytes] = '\0';
  return ProgramText(text);
}

// A block of `length` data bytes whose contents are left to the caller.
TextBlock AllocateUnfilledBlock(int32_t length) {
  auto* block = static_cast<TextBlockRecord*>(
      api::HeapAlloc(api::GetProcessHeap(), 0, sizeof(TextBlockRecord) + static_cast<size_t>(length)));
  if (block) {
    block->marker = 1;
    block->length = length;
  }
  return TextBlock(block);
}

// Both multibyte-to-UTF-16 conversions, in one pass: no code page makes more
// UTF-16 units than it has bytes, so a block of `bytes` units (the terminator
// counted) always holds the result, and its length is set to what was made.
// `sourceCount` is `bytes`, or -1 to have the system find the terminator.
TextBlock MultiByteToBlock(unsigned codePage, const char* source, int sourceCount, size_t bytes) {
  if (bytes > INT32_MAX / 2 - sizeof(TextBlockRecord)) return EmptyWideBlock();
  const int room = static_cast<int>(bytes);
  TextBlock block = AllocateUnfilledBlock(2 * room);
  if (!block) return EmptyWideBlock();
  auto* destination = reinterpret_cast<wchar_t*>(block.data());
  int units = api::MultiByteToWideChar(codePage, 0, source, sourceCount, destination, room);
  if (units <= 0) return EmptyWideBlock();
  block.get()->length = 2 * units;
  return block;
}

// The most bytes one UTF-16 unit becomes in the program's two code pages: two
// in code page 936, three in UTF-8 (a surrogate pair makes four of two units).
size_t MostBytesPerUnit(unsigned codePage) { return codePage == kUtf8CodePage ? 3 : 2; }

// Both UTF-16-to-multibyte conversions, in one pass into a buffer as large as
// the code page's result can be. A code page whose characters run longer
// (GB18030 writes four bytes for some units) does not fit, and is measured
// first and converted again. `sourceCount` is `units`, or -1 to have the
// system find the terminator. The text ends after what was made, and at its
// first zero byte.
ProgramText UnitsToText(unsigned codePage, const wchar_t* source, int sourceCount, size_t units) {
  const size_t most = units * MostBytesPerUnit(codePage);
  if (units == 0 || most > INT32_MAX) return EmptyText();
  int room = static_cast<int>(most);
  ProgramText text = AllocateText(most);
  if (!text) return EmptyText();
  int made = api::WideCharToMultiByte(codePage, 0, source, sourceCount, text.get(), room, nullptr, nullptr);
  if (made <= 0) {
    room = api::WideCharToMultiByte(codePage, 0, source, sourceCount, nullptr, 0, nullptr, nullptr);
    if (room <= 0) return EmptyText();
    text = AllocateText(static_cast<size_t>(room));
    if (!text) return EmptyText();
    made = api::WideCharToMultiByte(codePage, 0, source, sourceCount, text.get(), room, nullptr, nullptr);
    if (made <= 0) return EmptyText();
  }
  text.get()[made] = '\0';
  return text;
}

}  // namespace

void FreeProgramText(char* text) { api::HeapFree(api::GetProcessHeap(), 0, text); }

void FreeTextBlock(TextBlockRecord* block) { api::HeapFree(api::GetProcessHeap(), 0, block); }

TextBlock AllocateBlock(int32_t length) {
  auto* block = static_cast<TextBlockRecord*>(AllocateZeroed(sizeof(TextBlockRecord) + length));
  if (block) {
    block->marker = 1;
    block->length = length;
  }
  return TextBlock(block);
}

// Two zeroed bytes are one NUL unit, so nothing has to be written.
TextBlock EmptyWideBlock() { return AllocateBlock(2); }

ProgramText EmptyText() { return AllocateText(0); }

ProgramText PtrToText(const char* address) {
  if (!address) return EmptyText();
  size_t length = std::strlen(address);
  ProgramText text = AllocateText(length);
  if (!text) return EmptyText();
  std::memcpy(text.get(), address, length);
  return text;
}

TextBlock TextToWide(const char* text, unsigned codePage) {
  if (!text) return EmptyWideBlock();
  size_t length = std::strlen(text);
  if (length >= INT32_MAX) return EmptyWideBlock();
  return MultiByteToBlock(codePage, text, static_cast<int>(length) + 1, length + 1);
}

TextBlock MultiBytePtrToWide(const char* address, unsigned codePage) {
  if (!address) return EmptyWideBlock();
  return MultiByteToBlock(codePage, address, -1, std::strlen(address) + 1);
}

ProgramText WideToText(const TextBlockRecord* block, unsigned codePage) {
  int units = block && block->length > 0 ? block->length / 2 : 0;
  // The converted units include the block's NUL, so the text ends there.
  return UnitsToText(codePage, reinterpret_cast<const wchar_t*>(BlockData(block)), units, static_cast<size_t>(units));
}

ProgramText WidePtrToText(const wchar_t* address, unsigned codePage) {
  if (!address) return EmptyText();
  return UnitsToText(codePage, address, -1, static_cast<size_t>(api::lstrlenW(address)) + 1);
}

// The temporary block lives until the full expression ends, so its pointer stays valid throughout
// WideToText.
ProgramText TextToUtf8(const char* text) { return WideToText(TextToWide(text, kProgramCodePage).get(), kUtf8CodePage); }

ProgramText Utf8ToText(const char* address) {
  return WideToText(MultiBytePtrToWide(address, kUtf8CodePage).get(), kProgramCodePage);
}

ProgramText EngineStringToText(wkeString string) {
  const wchar_t* wide = api::wkeGetStringW(string);
  return wide ? WidePtrToText(wide, kProgramCodePage) : EmptyText();
}

void TextToEngineString(wkeString string, const char* text) {
  // The named owner keeps the units alive until wkeSetStringW returns; the length passed excludes
  // the NUL.
  TextBlock block = TextToWide(text, kProgramCodePage);
  const wchar_t* wide = block.wide();
  api::wkeSetStringW(string, wide, static_cast<size_t>(api::lstrlenW(wide)));
}

TextBlock WidePtrToBlock(const wchar_t* address) {
  if (!address) return EmptyWideBlock();
  int units = api::lstrlenW(address);
  if (units < 0 || units >= INT32_MAX / 2 - 8) return EmptyWideBlock();
  // Two bytes per unit plus the NUL: "ab" gives 6. The check above keeps this sum, and the header
  // added to it, within int32_t.
  int32_t length = 2 * units + 2;
  TextBlock block = AllocateBlock(length);
  if (!block) return EmptyWideBlock();
  std::memcpy(block.data(), address, length);
  return block;
}

}  // namespace engine
