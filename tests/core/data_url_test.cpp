// data: URLs: percent-encoded and base64 payloads, their media types.
#include <gtest/gtest.h>

#include "data_url.h"

namespace standin {
namespace {

// Runs DecodeDataUrl over a table of URLs and checks its verdict, then, for the accepted ones, the
// decoded bytes and the media type, which comes back in lower case, without parameters, and as
// text/plain when the URL names none.
TEST(DataUrl, Payloads) {
  struct Case {
    const char* url;
    bool ok;
    // Compared as a C string, so an expected payload cannot hold a NUL byte.
    const char* bytes;
    const char* type;
  };
  const Case cases[] = {
      {"data:,hello%20world", true, "hello world", "text/plain"},
      {"data:text/css,p%7Bcolor:red%7D", true, "p{color:red}", "text/css"},
      {"data:image/png;base64,iVBORw0K", true, "\x89PNG\r\n", "image/png"},
      {"DATA:Image/GIF;BASE64,R0lG ODlh", true, "GIF89a", "image/gif"},
      {"data:;base64,YQ==", true, "a", "text/plain"},
      {"data:text/plain;charset=utf-8,x#frag", true, "x", "text/plain"},
      {"data:;base64,Y!Q=", false, "", ""},
      {"data:;base64,YQ==YQ", false, "", ""},
      {"data:no-comma", false, "", ""},
      {"http://x/,a", false, "", ""},
  };
  for (const Case& c : cases) {
    std::string bytes, type;
    ASSERT_EQ(DecodeDataUrl(c.url, &bytes, &type), c.ok) << c.url;
    if (!c.ok) continue;
    EXPECT_EQ(bytes, c.bytes) << c.url;
    EXPECT_EQ(type, c.type) << c.url;
  }
}

}  // namespace
}  // namespace standin
