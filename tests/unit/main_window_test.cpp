#include "app/main_window.h"

#include <gtest/gtest.h>

namespace {

TEST(MainWindowPosition, IsCentredWithQuotientsTruncatedTowardZero) {
  struct Case {
    int screenWidth, screenHeight, left, top;
  } cases[] = {
      {1920, 1080, 512, 210},
      {1280, 1024, 192, 182},
      {1281, 1025, 193, 183},
      {800, 600, -47, -29},  // smaller than the window: negative, truncated toward zero
      {894, 658, 0, 0},      // (-1) / 2 truncates to 0
  };
  for (const Case& c : cases) {
    POINT p = app::CentredPosition(c.screenWidth, c.screenHeight);
    EXPECT_EQ(p.x, c.left) << c.screenWidth << "x" << c.screenHeight;
    EXPECT_EQ(p.y, c.top) << c.screenWidth << "x" << c.screenHeight;
  }
}

}  // namespace
