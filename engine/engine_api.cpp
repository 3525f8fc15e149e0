#include "engine/engine_api.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/owned.h"
#include "engine/text_for_windows.h"

namespace engine {

// Expanded from the same two lists in the same order as Row, so a Row value is its row's index
// here.
EngineApiRow engineApi[kRowCount] = {
#define X(result, name, params, args) {"node.dll", #name, nullptr, nullptr},
    ENGINE_FUNCTIONS(X)
#undef X
#define X(library, result, name, params, args) {library, #name, nullptr, nullptr},
        SYSTEM_FUNCTIONS(X)
#undef X
};

namespace {

// GetProcessHeap is the first system row, so its index equals the number of engine rows.
constexpr int kEngineRowCount = static_cast<int>(Row::GetProcessHeap);

// Where libraries come from: the engine from the program's directory, else
// from the system directory; system libraries from the system directory
// alone. Every library is loaded by its full path and its imports from its own
// directory and the system's, so neither the current directory nor PATH is
// ever searched and a library planted there is never loaded.
constexpr DWORD kOwnAndSystemDirectory = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;

HMODULE LoadFullPath(const std::wstring& path) {
  if (HMODULE module = ::LoadLibraryExW(path.c_str(), nullptr, kOwnAndSystemDirectory)) return module;
  // A system without the search flags (Windows 7 before KB2533623) refuses
  // them; its loader then looks in the library's own directory first.
  if (::GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
  return ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

std::wstring SystemDirectory() {
  wchar_t directory[MAX_PATH];
  UINT length = ::GetSystemDirectoryW(directory, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(directory, length) : std::wstring();
}

HMODULE LoadRowLibrary(const EngineApiRow& row, bool isEngine) {
  const std::wstring name = L"\\" + std::wstring(row.library, row.library + std::strlen(row.library));  // ASCII
  if (isEngine) {
    if (HMODULE module = LoadFullPath(ExecutableDirectory() + name)) return module;
  }
  std::wstring system = SystemDirectory();
  return system.empty() ? nullptr : LoadFullPath(system + name);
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
  std::string text = std::string("运行时出错!\r\n\r\n错误信息：无法找到指定DLL库文件“") + library + "”中的输出命令“" +
                     function + "”\r\n\r\n0, 0\r\n";
  ::MessageBoxW(nullptr, ProgramTextToWindowsText(text).c_str(), ProgramTextToWindowsText("错误").c_str(),
                MB_OK | MB_ICONSTOP);
  std::exit(-1);
}

}  // namespace engine
