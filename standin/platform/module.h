// The module this code is linked into: node.dll, or a test program that
// links the platform library.
#pragma once

#include <windows.h>

namespace standin {

HMODULE ThisModule();

}  // namespace standin
