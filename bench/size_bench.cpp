// The program's size as shipped, without the engine image it carries,
// against the least window program that paints text from the same
// toolchain, stripped.
#include <windows.h>

#include <string>

#include "bench.h"

namespace {

double FileBytes(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return double(data.nFileSizeLow) + double(data.nFileSizeHigh) * 4294967296.0;
}

}  // namespace

int main() {
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring folder(self);
  folder.resize(folder.find_last_of(L'\\') + 1);
  double program = FileBytes(folder + L"qlookup.exe");
  double image = FileBytes(folder + L"node.dll");
  double minimal = FileBytes(folder + L"minimal_window.exe");
  if (!program || !image || !minimal) return 1;
  bench::PrintCount("qlookup.exe without its engine image", "the least window program, stripped", program - image,
                    minimal);
}
