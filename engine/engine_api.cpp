#include "engine/engine_api.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/owned.h"
#include "engine/text_for_windows.h"

namespace engine {

EngineApiRow engineApi[kRowCount] = {
#define X(result, name, params, args) {"node.dll", #name, nullptr, nullptr},
    ENGINE_FUNCTIONS(X)
#undef X
#define X(library, result, name, params, args) {library, #name, nullptr, nullptr},
        SYSTEM_FUNCTIONS(X)
#undef X
};

namespace {

constexpr int kEngineRowCount = static_cast<int>(Row::GetProcessHeap);

// Where libraries may come from: the engine from the program's directory
// first, then from the application and system directories alone; system
// libraries from the system directory alone. Neither the current directory
// nor PATH is ever searched, so a library planted there is never loaded, and
// the engine's own imports are resolved from its directory and the system's.
constexpr DWORD kBesideProgram = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;
constexpr DWORD kSafeSearch = LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;

std::wstring Wide(const char* name) { return std::wstring(name, name + std::strlen(name)); }

HMODULE LoadRowLibrary(const EngineApiRow& row, bool isEngine) {
  std::wstring name = Wide(row.library);  // the names are ASCII
  if (isEngine) {
    std::wstring besideProgram = ExecutableDirectory() + L"\\" + name;
    if (HMODULE module = ::LoadLibraryExW(besideProgram.c_str(), nullptr, kBesideProgram)) return module;
    return ::LoadLibraryExW(name.c_str(), nullptr, kSafeSearch);
  }
  return ::LoadLibraryExW(name.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace

std::wstring ExecutableDirectory() {
  // The buffer grows until the whole name fits (GetModuleFileNameW fills it
  // to the brim when it does not).
  std::wstring path(MAX_PATH, L'\0');
  DWORD length;
  while ((length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) == path.size() &&
         path.size() < 32768)
    path.resize(path.size() * 2);
  path.resize(length);
  size_t cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

void* BindRow(Row which) {
  int index = static_cast<int>(which);
  EngineApiRow& row = engineApi[index];
  // A library without the function is released before the error ends the run.
  engine::Owned<HMODULE, ::FreeLibrary> module(LoadRowLibrary(row, index < kEngineRowCount));
  FARPROC address = module ? ::GetProcAddress(module.get(), row.function) : nullptr;
  if (!address) {
    module.reset();
    FatalBindingError(row.library, row.function);
  }
  row.module = module.release();
  row.address = reinterpret_cast<void*>(address);
  return row.address;
}

void FatalBindingError(const char* library, const char* function) {
  char message[512];
  std::snprintf(message, sizeof message, "无法找到指定DLL库文件“%s”中的输出命令“%s”", library, function);
  std::string text = std::string("运行时出错!\r\n\r\n错误信息：") + message + "\r\n\r\n0, 0\r\n";
  ::MessageBoxW(nullptr, ProgramTextToWindowsText(text).c_str(), ProgramTextToWindowsText("错误").c_str(),
                MB_OK | MB_ICONSTOP);
  std::exit(-1);
}

}  // namespace engine
