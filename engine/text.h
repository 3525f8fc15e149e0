// Text conversion: the one place where text changes form.
//
// The program keeps its own strings as program text: zero-terminated bytes in
// code page 936 (GBK). The engine takes UTF-16 (its W functions), UTF-8 (script
// globals, frames, proxies) and engine string handles. Every conversion below
// names its code page explicitly; the process's ANSI code page is never used.
//
// Every conversion returns a new heap allocation owned by the caller: a
// ProgramText or a TextBlock, each freed by its owner's destructor. A caller
// that converts for one engine call keeps the owner on its stack for the
// duration of that call, so the buffer is freed right after it:
//
//   api::wkeLoadURLW(view, TextToWide(url).wide());
//
// No conversion fails: each one degrades to an empty result (the empty text or
// EmptyWideBlock). Absent (null) text counts as the empty text everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include "engine/engine_interface.h"
#include "engine/owned.h"

namespace engine {

inline constexpr unsigned kProgramCodePage = 936;
inline constexpr unsigned kUtf8CodePage = 65001;

// The header of a TextBlock; `length` data bytes follow it in the same
// allocation.
struct TextBlockRecord {
  int32_t marker;  // always 1
  int32_t length;  // number of data bytes after the header
};
static_assert(sizeof(TextBlockRecord) == 8);

// Frees a program text or a TextBlock made by this module (process heap).
void FreeProgramText(char* text);
void FreeTextBlock(TextBlockRecord* block);

// A zero-terminated code page 936 string (or, from TextToUtf8, UTF-8 bytes).
class ProgramText : public Owned<char*, FreeProgramText> {
 public:
  using Owned::Owned;
  // The text; the empty text when none is held (the heap was exhausted).
  const char* c_str() const { return get() ? get() : ""; }
};

// The address of a block's first data byte (the record's address plus 8), or
// null for an absent block.
inline unsigned char* BlockData(const TextBlockRecord* block) {
  return block ? reinterpret_cast<unsigned char*>(const_cast<TextBlockRecord*>(block)) + sizeof(TextBlockRecord)
               : nullptr;
}

// A length-counted byte block: marker 1, length, then the bytes. A UTF-16
// block ends with one NUL unit that its length counts. A conversion's block
// may have room past its length (it is sized for the longest result).
class TextBlock : public Owned<TextBlockRecord*, FreeTextBlock> {
 public:
  using Owned::Owned;
  unsigned char* data() const { return BlockData(get()); }
  int32_t length() const { return get() ? get()->length : 0; }
  // The data as a UTF-16 string; the empty string when no block is held.
  const wchar_t* wide() const { return get() ? reinterpret_cast<const wchar_t*>(data()) : L""; }
};

// A new zero-filled block of `length` data bytes (0 or more); none when the
// heap is exhausted.
TextBlock AllocateBlock(int32_t length);

// A new UTF-16 block of length 2 holding one NUL unit: the empty string.
TextBlock EmptyWideBlock();

// A new empty program text.
ProgramText EmptyText();

// Copies the zero-terminated bytes at `address` unchanged into a new program
// text; the empty text for a null address.
ProgramText PtrToText(const char* address);

// Program text (or any zero-terminated multibyte text in codePage) to a new
// UTF-16 block whose last unit is NUL. TextToWide converts the text's bytes and
// its terminator; MultiBytePtrToWide lets the system find the terminator.
TextBlock TextToWide(const char* text, unsigned codePage = kProgramCodePage);
TextBlock MultiBytePtrToWide(const char* address, unsigned codePage = kProgramCodePage);

// UTF-16 to new program text (or text in codePage). WideToText converts the
// block's whole units (a trailing odd byte is ignored) and ends the result at
// the first NUL unit; WidePtrToText converts a zero-terminated string.
ProgramText WideToText(const TextBlockRecord* block, unsigned codePage = kProgramCodePage);
ProgramText WidePtrToText(const wchar_t* address, unsigned codePage = kProgramCodePage);

// Program text to new zero-terminated UTF-8 bytes, and back.
ProgramText TextToUtf8(const char* text);
ProgramText Utf8ToText(const char* address);

// Reads an engine string handle as new program text (empty for a null string).
ProgramText EngineStringToText(wkeString string);
// Sets an engine string handle to the program text (the engine copies it).
void TextToEngineString(wkeString string, const char* text);

// Copies a zero-terminated UTF-16 string, NUL unit included, into a new block;
// EmptyWideBlock for a null address.
TextBlock WidePtrToBlock(const wchar_t* address);

}  // namespace engine
