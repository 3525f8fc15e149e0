// The engine's cookies: one jar that every view and request shares, as the
// engine's network stack has, and the file it is kept in.
#pragma once

#include <cstdint>
#include <string>

#include "core/cookies.h"

namespace standin {

CookieJar& Cookies();

// Seconds since 1970 (UTC), the jar's clock.
int64_t Now();

// Where the jar is kept on disk ("" = memory only); loads the file's cookies.
void SetCookieJarFile(const std::wstring& path);

// Writes the jar to its file, when it has one.
void SaveCookies();

}  // namespace standin
