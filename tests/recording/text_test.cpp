// Text conversion between program text (code page 936), UTF-16, UTF-8 and
// engine strings.
#include "engine/text.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "recording_support.h"

namespace {

using namespace engine;

using TextConversionTest = RecordingTest;

// A block's data bytes, after checking its header.
std::vector<unsigned char> DataOf(const TextBlock& block) {
  EXPECT_TRUE(block);
  // EXPECT_TRUE only records the failure and runs on, so this return keeps a null block away from
  // the header reads below.
  if (!block) return {};
  EXPECT_EQ(block.get()->marker, 1);
  return {block.data(), block.data() + block.length()};
}

// The low byte of each unit comes first, as UTF-16 lies in memory on Windows: U+4E2D gives 2D 4E.
// No terminator is added, so a case that wants one must carry it in its units.
std::vector<unsigned char> WideBytes(std::u16string units) {
  std::vector<unsigned char> bytes;
  for (char16_t unit : units) {
    bytes.push_back(unit & 0xFF);
    bytes.push_back(unit >> 8);
  }
  return bytes;
}

// A block of the given data bytes, as another part of the program holds one.
TextBlock BlockOf(const std::vector<unsigned char>& bytes) {
  // The 8 extra bytes are the header in front of the data, so three data bytes ask for 11. The
  // length field below counts data bytes, not units and not the header.
  auto* record = static_cast<TextBlockRecord*>(::HeapAlloc(::GetProcessHeap(), 0, 8 + bytes.size()));
  record->marker = 1;
  record->length = static_cast<int32_t>(bytes.size());
  // An empty vector's data() may be null, and memcpy must not be given a null pointer even for
  // zero bytes.
  if (!bytes.empty()) std::memcpy(BlockData(record), bytes.data(), bytes.size());
  return TextBlock(record);
}

struct ToWideCase {
  const char* name;
  const char* text;
  std::u16string units;  // the NUL unit included
};

// The explicit counts keep the trailing NUL: built from the pointer alone, a u16string would stop
// before it. "abc" is three units and the NUL makes four. The narrow Chinese literal has to
// compile to code page 936 bytes for its case to hold.
const ToWideCase kToWideCases[] = {
    {"absent", nullptr, std::u16string(1, u'\0')},
    {"empty", "", std::u16string(1, u'\0')},
    {"ascii", "abc", std::u16string(u"abc\0", 4)},
    {"one GBK character", "\xD6\xD0", std::u16string(u"\u4E2D\0", 2)},
    {"mixed", "a中文b", std::u16string(u"a\u4E2D\u6587b\0", 5)},
};

TEST_F(TextConversionTest, TextToWideAndMultiBytePtrToWideGiveTheSameNulEndedBlocks) {
  for (const ToWideCase& c : kToWideCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DataOf(TextToWide(c.text)), WideBytes(c.units));
    EXPECT_EQ(DataOf(MultiBytePtrToWide(c.text)), WideBytes(c.units));
  }
}

TEST_F(TextConversionTest, EmptyWideBlockIsOneNulUnit) {
  EXPECT_EQ(DataOf(EmptyWideBlock()), WideBytes(std::u16string(1, u'\0')));
  EXPECT_STREQ(EmptyWideBlock().wide(), L"");
  // A null record must give a null data pointer, not an address just past a header that isn't
  // there.
  EXPECT_EQ(BlockData(nullptr), nullptr);
}

TEST_F(TextConversionTest, CodePageIsTheOneGivenNotTheProcessCodePage) {
  // "中" in UTF-8, read as UTF-8 and as GBK.
  const char* utf8 = "\xE4\xB8\xAD";
  EXPECT_EQ(DataOf(TextToWide(utf8, kUtf8CodePage)), WideBytes(std::u16string(u"\u4E2D\0", 2)));
  // Read as GBK, E4 B8 pairs into one character and AD is left as a lead byte without its trail,
  // so the result can't be U+4E2D.
  EXPECT_NE(DataOf(TextToWide(utf8)), WideBytes(std::u16string(u"\u4E2D\0", 2)));
  // Under a process code page of 936, a conversion that wrongly used the process setting would
  // pass the GBK cases too, so they prove nothing there.
  EXPECT_NE(::GetACP(), 936u) << "run under a locale other than Chinese to prove this";
}

struct ToTextCase {
  const char* name;
  std::vector<unsigned char> blockData;
  std::string text;
};

// For the odd length, 41 00 42 00 43 holds two whole units, "AB", and the last byte is left out.
// The two characters that code page 936 lacks each come back as one question mark, so the text
// keeps its number of characters.
TEST_F(TextConversionTest, WideToTextStopsAtTheFirstNulAndIgnoresAnOddByte) {
  const ToTextCase cases[] = {
      {"empty wide block", WideBytes(std::u16string(1, u'\0')), ""},
      {"zero length", {}, ""},
      {"one odd byte", {0x41}, ""},
      {"odd length", {0x41, 0, 0x42, 0, 0x43}, "AB"},
      {"no NUL unit", WideBytes(u"AB"), "AB"},
      {"NUL in the middle", WideBytes(std::u16string(u"A\0B\0", 4)), "A"},
      {"one Chinese character", WideBytes(std::u16string(u"\u4E2D\0", 2)), "\xD6\xD0"},
      {"not in code page 936", WideBytes(std::u16string(u"a\u0E01\u0627b\0", 5)), "a??b"},
  };
  for (const ToTextCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextBlock block = BlockOf(c.blockData);
    EXPECT_EQ(WideToText(block.get()).c_str(), c.text);
  }
  // EXPECT_STREQ tells a null pointer from "", so this also shows that a null record yields a real
  // empty string.
  EXPECT_STREQ(WideToText(nullptr).c_str(), "");
}

TEST_F(TextConversionTest, WidePtrToTextConvertsUpToTheTerminator) {
  struct Case {
    const wchar_t* wide;
    std::string text;
  } cases[] = {
      {nullptr, ""},
      {L"", ""},
      {L"abc", "abc"},
      {L"中文", "\xD6\xD0\xCE\xC4"},
      {L"x\u0E01y", "x?y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ProgramText text = WidePtrToText(c.wide);
    // Null and empty input must still give a text that tests true. The assertion ends the test
    // here because the comparison below reads through c_str().
    ASSERT_TRUE(text);
    EXPECT_EQ(text.c_str(), c.text);
  }
}

TEST_F(TextConversionTest, Utf8ConversionsKeepAsciiAndReadInvalidBytesAsTheDefaultCharacter) {
  const struct {
    const char* text;
    const char* utf8;
  } cases[] = {
      {"", ""},
      {"plain ASCII 123 ~!", "plain ASCII 123 ~!"},
      {"中文", "\xE4\xB8\xAD\xE6\x96\x87"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_STREQ(TextToUtf8(c.text).c_str(), c.utf8);
    EXPECT_STREQ(Utf8ToText(c.utf8).c_str(), c.text);
  }
  EXPECT_STREQ(TextToUtf8(nullptr).c_str(), "");
  EXPECT_STREQ(Utf8ToText(nullptr).c_str(), "");
  // A stray byte becomes U+FFFD, which code page 936 holds as its default.
  EXPECT_STREQ(Utf8ToText("a\xFF" "b").c_str(), "a?b");
  // A character outside code page 936 is kept as its default, not dropped.
  EXPECT_STREQ(Utf8ToText("a\xE0\xB8\x81" "b").c_str(), "a?b");
}

TEST_F(TextConversionTest, EveryCharacterOfCodePage936SurvivesTheRoundTripThroughUtf8) {
  // All single-byte and double-byte sequences that the code page maps to a
  // character and back to themselves.
  std::string all;
  // Starts at 1 because the text is passed on as a NUL-ended string, which a zero byte would cut
  // short.
  for (int byte = 1; byte < 0x80; ++byte) all += static_cast<char>(byte);
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      wchar_t unit;
      // MB_ERR_INVALID_CHARS makes an unassigned pair fail with 0 instead of turning into a
      // replacement character, so such pairs are skipped.
      if (::MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, pair, 2, &unit, 1) != 1) continue;
      char back[2];
      BOOL usedDefault = FALSE;
      // Different pairs may decode to the same character, which encodes back to only one of them.
      // A pair that doesn't return as itself could never survive the round trip, so it is left
      // out.
      if (::WideCharToMultiByte(936, 0, &unit, 1, back, 2, nullptr, &usedDefault) != 2 || usedDefault ||
          back[0] != pair[0] || back[1] != pair[1])
        continue;
      all.append(pair, 2);
    }
  }
  // Guards against a nearly empty table that would pass without proving much: with the 127 single
  // bytes, it takes at least 19,937 pairs to get past 40,000.
  ASSERT_GT(all.size(), 40000u);
  ProgramText utf8 = TextToUtf8(all.c_str());
  EXPECT_EQ(Utf8ToText(utf8.c_str()).c_str(), all);
}

// Counts the system conversion calls.
int conversions = 0;
// Calls the system function by name and not through the replaced row, so it can't call itself.
// WINAPI must match the real function, since on 32-bit x86 the callee removes the arguments.
int WINAPI CountingToWide(UINT codePage, DWORD flags, LPCCH source, int count, LPWSTR out, int outCount) {
  ++conversions;
  return ::MultiByteToWideChar(codePage, flags, source, count, out, outCount);
}
int WINAPI CountingToMultiByte(UINT codePage, DWORD flags, LPCWCH source, int count, LPSTR out, int outCount,
                               LPCCH defaultChar, LPBOOL usedDefault) {
  ++conversions;
  return ::WideCharToMultiByte(codePage, flags, source, count, out, outCount, defaultChar, usedDefault);
}

TEST_F(TextConversionTest, EachWayIsOneSystemPassForBothCodePages) {
  RowReplacement toWide(Row::MultiByteToWideChar, reinterpret_cast<void*>(CountingToWide));
  RowReplacement toMultiByte(Row::WideCharToMultiByte, reinterpret_cast<void*>(CountingToMultiByte));
  // Results as long as each code page makes them: two bytes a unit in 936,
  // three in UTF-8, four of a surrogate pair.
  auto bytes = [](const TextBlock& block) { return std::string(block.data(), block.data() + block.length()); };
  auto wide = [](std::u16string units) {
    std::vector<unsigned char> data = WideBytes(std::move(units));
    return std::string(data.begin(), data.end());
  };
  // Each conversion is held as a function, so it runs inside the loop after the counter is cleared
  // and not while the table is being built.
  const struct {
    const char* name;
    std::function<std::string()> convert;
    std::string expected;
  } cases[] = {
      {"TextToWide", [&] { return bytes(TextToWide("a\xD6\xD0z")); }, wide(std::u16string(u"a\u4E2Dz\0", 4))},
      {"MultiBytePtrToWide", [&] { return bytes(MultiBytePtrToWide("\xE2\x82\xAC", kUtf8CodePage)); },
       wide(std::u16string(u"\u20AC\0", 2))},
      {"WideToText", [&] { return std::string(WideToText(BlockOf(WideBytes(u"\u4E2D\u6587")).get()).c_str()); },
       "\xD6\xD0\xCE\xC4"},
      {"WidePtrToText", [&] { return std::string(WidePtrToText(L"\u4E2D\u20AC", kUtf8CodePage).c_str()); },
       "\xE4\xB8\xAD\xE2\x82\xAC"},
      {"WideToText UTF-8",
       [&] {
         // The temporary block lives until the end of the full expression, so the pointer from
         // get() holds during the conversion, and the result is copied into a std::string before
         // either goes. The four units, two of them a surrogate pair, make 3 + 4 + 1 = 8 bytes.
         return std::string(WideToText(BlockOf(WideBytes(u"\u4E2D\U0001F600x")).get(), kUtf8CodePage).c_str());
       },
       "\xE4\xB8\xAD\xF0\x9F\x98\x80x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    conversions = 0;
    EXPECT_EQ(c.convert(), c.expected);
    // Measuring first and converting afterwards would count 2.
    EXPECT_EQ(conversions, 1);
  }
}

TEST_F(TextConversionTest, ACodePageWithLongerCharactersIsMeasuredAndConvertedWhole) {
  // UTF-7 writes five bytes for one Chinese unit ("+Ti0-"), more than two a unit.
  constexpr unsigned kUtf7 = 65000;
  EXPECT_STREQ(WidePtrToText(L"\u4E2D", kUtf7).c_str(), "+Ti0-");
  // Two units become the six bytes "a+Ti0-", where two bytes a unit would leave room for only
  // four.
  EXPECT_STREQ(WideToText(BlockOf(WideBytes(std::u16string(u"a\u4E2D\0", 3))).get(), kUtf7).c_str(), "a+Ti0-");
}

TEST_F(TextConversionTest, EngineStringsAreReadAsProgramText) {
  wkeString chinese = api::wkeCreateStringW(L"中文", 2);
  wkeString empty = api::wkeCreateStringW(L"", 0);
  EXPECT_STREQ(EngineStringToText(chinese).c_str(), "中文");
  EXPECT_STREQ(EngineStringToText(empty).c_str(), "");

  // A scripted answer takes the place of the built-in behaviour, so the string still holds its
  // text while the caller is handed null.
  recordingScriptResult("wkeGetStringW", 0);  // the engine gives a null string
  EXPECT_STREQ(EngineStringToText(chinese).c_str(), "");
  EXPECT_EQ(CallsTo("wkeGetStringW").back()->words[0], reinterpret_cast<uint32_t>(chinese));
}

TEST_F(TextConversionTest, EngineStringsAreWrittenWithoutTheirTerminator) {
  const struct {
    const char* text;
    const wchar_t* stored;
  } cases[] = {{"中文a", L"中文a"}, {"", L""}, {nullptr, L""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // Starting from "old" shows that null and empty text overwrite the string instead of leaving
    // it as it was.
    wkeString string = api::wkeCreateStringW(L"old", 3);
    TextToEngineString(string, c.text);
    EXPECT_STREQ(recordingStringText(string), c.stored);
    const RecordingCall* set = CallsTo("wkeSetStringW").back();
    EXPECT_EQ(set->words[0], reinterpret_cast<uint32_t>(string));
    EXPECT_STREQ(set->wideTexts[1], c.stored);
    // The length is in UTF-16 units without the NUL: 3 for the first case, though its program text
    // is five bytes long.
    EXPECT_EQ(set->words[2], std::wcslen(c.stored));
  }
}

TEST_F(TextConversionTest, WidePtrToBlockCopiesTheStringAndItsNul) {
  EXPECT_EQ(DataOf(WidePtrToBlock(nullptr)), WideBytes(std::u16string(1, u'\0')));
  EXPECT_EQ(DataOf(WidePtrToBlock(L"")), WideBytes(std::u16string(1, u'\0')));
  TextBlock three = WidePtrToBlock(L"a中c");
  // length() counts bytes: three units and the NUL, two bytes each.
  EXPECT_EQ(three.length(), 8);
  EXPECT_EQ(DataOf(three), WideBytes(std::u16string(u"a\u4E2Dc\0", 4)));
}

}  // namespace
