// A BrowserView attached to a real host window under Xvfb, against the
// stand-in engine: the fixture of the tests that drive the view object itself.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include "tests/integration/engine_fixture.h"
#include "tests/support/test_window.h"
#include "view/browser_view.h"

namespace integration {

class ViewOnWindowTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 400;
  static constexpr int kHeight = 300;

  // The host is a popup of kWidth x kHeight of its own window class, whose
  // procedure (hostProc) is the one the view subclasses.
  ViewOnWindowTest(const wchar_t* className, WNDPROC hostProc) : className_(className), hostProc_(hostProc) {}

  void SetUp() override {
    host = MakeTestWindow(className_, hostProc_, 0, 0, kWidth, kHeight);
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(object.Create(host, false));
  }

  void TearDown() override {
    object.Destroy();
    DestroyWindow(host);
    PumpPending();
  }

  bool LoadHtml(const char* html) {
    object.LoadHTML(html);
    return PumpUntil([&] { return object.IsLoadingCompleted(); });
  }

  HWND host = nullptr;
  view::BrowserView object;

 private:
  const wchar_t* className_;
  WNDPROC hostProc_;
};

}  // namespace integration
