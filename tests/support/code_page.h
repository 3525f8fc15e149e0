// The ANSI code page a test run is meant to have: 936 when the runner was
// given a Chinese locale (QLOOKUP_LANG=zh_CN.UTF-8, which Wine passes on as
// LANG), 1252 under the runner's default one. A run under both compares
// GetACP() with this, so a locale that did not take fails instead of testing
// the same code page twice.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <cstring>

inline UINT ExpectedCodePage() {
  const char* language = std::getenv("LANG");
  return language && std::strncmp(language, "zh_CN", 5) == 0 ? 936 : 1252;
}
