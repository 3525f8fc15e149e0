/*
 * Reads the engine library's file as raw bytes and checks that the embedded EngineImage holds a
 * marker of 1, the file's length and the same bytes.
 */
#include "resources/engine_image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

TEST(EngineImage, IsATextBlockHoldingTheEngineLibraryByteForByte) {
  std::ifstream file("Z:" QLOOKUP_ENGINE_IMAGE, std::ios::binary);
  std::string library((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(library.empty());
  EXPECT_EQ(EngineImage.marker, 1);
  // Must hold before the bytes are read, since the file's size sets how many are taken from the
  // image.
  ASSERT_EQ(EngineImage.length, static_cast<int32_t>(library.size()));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(EngineImage.bytes), library.size()), library);
  EXPECT_EQ(library.substr(0, 2), "MZ");
}

}  // namespace
