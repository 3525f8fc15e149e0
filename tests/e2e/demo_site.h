// Moving through the demo site with the keyboard, as the walk test and the
// tour of `make run` do. Every page of the site takes the focus in the same
// order: the logo's link, the search box, its button, the four navigation
// links (subjects, features, about, feedback), then the page's own content.
#pragma once

#include <windows.h>

#include <string>

#include "tests/e2e/process_driver.h"

namespace demo {

constexpr int kSearchBox = 2;
constexpr int kFeaturesLink = 5;
constexpr int kAboutLink = 6;
constexpr int kFeedbackLink = 7;
constexpr int kContent = 8;

// The features page's controls, from kContent on.
enum Demo { kAlert, kConfirm, kPrompt, kOnBtnClick, kTest1, kPlatform, kNewWindowLink, kWindowOpen };

// Moves the focus of a page that has just been shown to its n-th control.
inline void Focus(HWND window, int n) {
  for (int i = 0; i < n; ++i) e2e::PressKey(window, VK_TAB);
}

inline void Activate(HWND window, int n) {
  Focus(window, n);
  e2e::PressKey(window, VK_RETURN);
}

// Types the text into the search box of a page just shown and sends it.
inline void Search(HWND window, const std::wstring& text) {
  Focus(window, kSearchBox);
  e2e::TypeText(window, text);
  e2e::PressKey(window, VK_RETURN);
}

}  // namespace demo
