/*
 * Converts text between code pages, with UTF-16 as the middle form, and allocates the buffers that
 * hold the results. Each conversion asks the system for the size, allocates, then converts; a
 * failure at any step drops the partial result through its owner and returns an empty one. Even
 * that empty result needs a small allocation, so an owner can still hold null, which c_str() and
 * wide() cover.
 */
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

// Both multibyte-to-UTF-16 conversions: a size query, then the conversion into
// a zero-filled block of that many units.
TextBlock MultiByteToBlock(unsigned codePage, const char* source, int sourceCount) {
  int units = api::MultiByteToWideChar(codePage, 0, source, sourceCount, nullptr, 0);
  // The bound keeps 2 * units plus the 8-byte header within int32_t: at the largest accepted
  // count, 1073741815, the sum is 2147483638.
  if (units <= 0 || units > INT32_MAX / 2 - static_cast<int>(sizeof(TextBlockRecord))) return EmptyWideBlock();
  TextBlock block = AllocateBlock(2 * units);
  if (!block) return EmptyWideBlock();
  auto* destination = reinterpret_cast<wchar_t*>(block.data());
  if (api::MultiByteToWideChar(codePage, 0, source, sourceCount, destination, units) == 0) return EmptyWideBlock();
  return block;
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
  // Leaves room for the terminator added below, so the count still fits an int.
  if (length >= INT32_MAX) return EmptyWideBlock();
  // Counting the terminator makes the system convert it too: "ab" passes 3 bytes and yields 3
  // units, a block of length 6.
  return MultiByteToBlock(codePage, text, static_cast<int>(length) + 1);
}

TextBlock MultiBytePtrToWide(const char* address, unsigned codePage) {
  if (!address) return EmptyWideBlock();
  return MultiByteToBlock(codePage, address, -1);
}

ProgramText WideToText(const TextBlockRecord* block, unsigned codePage) {
  // Division drops an odd last byte: length 7 gives 3 units, and length 1 gives none, hence the
  // empty text.
  int units = block && block->length > 0 ? block->length / 2 : 0;
  if (units == 0) return EmptyText();
  auto* source = reinterpret_cast<const wchar_t*>(BlockData(block));
  int bytes = api::WideCharToMultiByte(codePage, 0, source, units, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return EmptyText();
  ProgramText text = AllocateText(bytes);
  if (!text) return EmptyText();
  // The converted units include the block's NUL, so the text ends there.
  if (api::WideCharToMultiByte(codePage, 0, source, units, text.get(), bytes, nullptr, nullptr) == 0)
    text.get()[0] = '\0';
  return text;
}

ProgramText WidePtrToText(const wchar_t* address, unsigned codePage) {
  if (!address) return EmptyText();
  // With -1 the returned size includes the NUL, so the buffer ends up with two: "ab" needs 3 bytes
  // and gets 4.
  int bytes = api::WideCharToMultiByte(codePage, 0, address, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return EmptyText();
  ProgramText text = AllocateText(bytes);
  if (!text) return EmptyText();
  if (api::WideCharToMultiByte(codePage, 0, address, -1, text.get(), bytes, nullptr, nullptr) == 0)
    text.get()[0] = '\0';
  return text;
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
