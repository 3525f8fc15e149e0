// Charset detection and decoding tables; UTF-8 <-> UTF-16.
#include <gtest/gtest.h>

#include "charset.h"

namespace standin {
namespace {

// Fixes the results of the charset functions: canonical label names, detection from header and
// content, decoding to UTF-8, and the GBK and UTF-16 conversions. Detect and Decode walk tables,
// so a new case is one more row, and a failing row prints its input or label. Non-ASCII text is
// spelled as byte escapes, which keeps the expectations independent of the source file's encoding;
// EF BF BD is U+FFFD, the replacement character.
TEST(Charset, Labels) {
  EXPECT_EQ(CanonicalCharset("UTF-8"), "UTF-8");
  EXPECT_EQ(CanonicalCharset(" utf8 "), "UTF-8");
  // GB2312 and gb18030 share the GBK decoder, which is why the four-byte gb18030 form in Decode
  // ends as a replacement character.
  EXPECT_EQ(CanonicalCharset("GB2312"), "GBK");
  EXPECT_EQ(CanonicalCharset("gb18030"), "GBK");
  EXPECT_EQ(CanonicalCharset("\"GbK\""), "GBK");
  EXPECT_EQ(CanonicalCharset("ISO-8859-1"), "windows-1252");
  // An empty name means the label is unknown; Detect then moves on to the next source.
  EXPECT_EQ(CanonicalCharset("klingon"), "");
}

struct DetectCase {
  const char* bytes;
  const char* contentType;
  const char* expected;
};

// The rows fix an order of precedence: byte-order mark, known header charset, first meta tag with
// a known label, then UTF-8. A meta tag naming utf-16 gives UTF-8, since a tag readable byte by
// byte cannot be UTF-16.
TEST(Charset, Detect) {
  const DetectCase cases[] = {
      {"<p>x", "", "UTF-8"},
      {"<p>x", "text/html; charset=GBK", "GBK"},
      {"<p>x", "text/html;charset=\"gb2312\"", "GBK"},
      {"<p>x", "text/html; charset=klingon", "UTF-8"},
      {"<p>x", "text/html", "UTF-8"},
      {"<meta charset=gbk><p>x", "", "GBK"},
      {"<meta charset='GB2312'>", "text/html", "GBK"},
      {"<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=gb2312\">", "", "GBK"},
      {"<meta content=\"text/html; charset=gbk\" http-equiv=content-type>", "", "GBK"},
      {"<meta content=\"text/html; charset=gbk\">", "", "UTF-8"},  // no http-equiv
      {"<!-- <meta charset=gbk> --><p>", "", "UTF-8"},
      {"<meta charset=gbk>", "text/html; charset=utf-8", "UTF-8"},  // header first
      {"\xEF\xBB\xBF<meta charset=gbk>", "text/html; charset=gbk", "UTF-8"},  // BOM wins
      {"<meta charset=utf-16>", "", "UTF-8"},
      {"<meta charset=klingon><meta charset=gbk>", "", "GBK"},
      {"<script>'<meta charset=gbk>'</script>", "", "GBK"},  // the prescan is not a parser
      {"<meta charset=", "", "UTF-8"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DetectCharset(c.bytes, c.contentType), c.expected) << c.bytes << " / " << c.contentType;
  // Puts the tag at offset 1100, beyond the stretch that is searched for it, so the default wins;
  // HTML's usual prescan covers 1024 bytes.
  std::string late(1100, ' ');
  late += "<meta charset=gbk>";
  EXPECT_EQ(DetectCharset(late, ""), "UTF-8");
}

struct DecodeCase {
  std::string bytes;
  const char* charset;
  std::string expected;
};

// Malformed UTF-8 follows the "maximal subpart" rule: E4 BD is a valid beginning and gives one
// replacement, while in ED A0 80 the A0 may not follow ED, so each of the three bytes gives its
// own. In GBK a lead byte before an ASCII character is replaced alone, so broken text cannot
// swallow the "<" of a tag.
TEST(Charset, Decode) {
  const DecodeCase cases[] = {
      {"\xC4\xE3\xBA\xC3", "gbk", "\xE4\xBD\xA0\xE5\xA5\xBD"},  // 你好
      {"a\xC4\xE3z", "GB2312", "a\xE4\xBD\xA0z"},
      {"\x80", "gbk", "\xE2\x82\xAC"},                     // euro sign
      {"\xC4", "gbk", "\xEF\xBF\xBD"},                     // truncated pair
      {"\xC4<", "gbk", "\xEF\xBF\xBD<"},                   // ASCII trail is kept
      {"\xFF", "gbk", "\xEF\xBF\xBD"},
      {"\x81\x30\x81\x30x", "gb18030", "\xEF\xBF\xBDx"},   // four-byte form
      {"caf\xC3\xA9", "utf-8", "caf\xC3\xA9"},
      {"\xEF\xBB\xBFx", "utf-8", "x"},
      {"a\xFF" "b", "utf-8", "a\xEF\xBF\xBD" "b"},
      {"\xC3", "utf-8", "\xEF\xBF\xBD"},
      {"\xE4\xBD", "utf-8", "\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "utf-8", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xC0\xAF", "utf-8", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
      {"\xF0\x9F\x98\x80", "utf-8", "\xF0\x9F\x98\x80"},
      {"\xF4\x90\x80\x80", "utf-8", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"caf\xE9 \x80", "iso-8859-1", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"\xC4\xE3", "klingon", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // unknown label: UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeWithCharset(c.bytes, c.charset), c.expected) << c.charset;
  // Detection and decoding joined, once through the meta tag and once through the header. The tag
  // stays in the output although the text is now UTF-8.
  EXPECT_EQ(DecodeToUtf8("<meta charset=gbk>\xC4\xE3", ""), "<meta charset=gbk>\xE4\xBD\xA0");
  EXPECT_EQ(DecodeToUtf8("\xC4\xE3", "text/html; charset=gb2312"), "\xE4\xBD\xA0");
}

// A character outside GBK becomes a decimal character reference: U+1F600 is 128512. Only text that
// GBK can hold survives the round trip in the last line.
TEST(Charset, EncodeGbk) {
  EXPECT_EQ(EncodeGbk("a\xE4\xBD\xA0\xE5\xA5\xBD"), "a\xC4\xE3\xBA\xC3");
  EXPECT_EQ(EncodeGbk("\xF0\x9F\x98\x80"), "&#128512;");
  EXPECT_EQ(DecodeGbk(EncodeGbk("\xE4\xB8\xAD\xE6\x96\x87 ok")), "\xE4\xB8\xAD\xE6\x96\x87 ok");
}

TEST(Charset, Utf16) {
  // U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give D83D and its lower ten, 0x200,
  // give DE00.
  EXPECT_EQ(Utf8ToUtf16("a\xE4\xBD\xA0\xF0\x9F\x98\x80"), (std::u16string{u'a', 0x4F60, 0xD83D, 0xDE00}));
  EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', 0x4F60, 0xD83D, 0xDE00}), "a\xE4\xBD\xA0\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD83D, u'x'}), "\xEF\xBF\xBDx");  // lone high
  EXPECT_EQ(Utf16ToUtf8(std::u16string{0xDE00}), "\xEF\xBF\xBD");         // lone low
  EXPECT_EQ(Utf8ToUtf16("\xFF"), std::u16string(1, char16_t(0xFFFD)));
  EXPECT_EQ(Utf8ToUtf16(""), u"");
}

}  // namespace
}  // namespace standin
