#include "engine/engine_api.h"

#include <cstdlib>
#include <string>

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

// The engine library is looked for beside the program first, then through the
// standard search. System libraries come from the system directory alone, so
// a planted kernel32.dll beside the program is never loaded.
HMODULE LoadRowLibrary(const EngineApiRow& row, bool isEngine) {
  if (isEngine) {
    std::string besideProgram = ExecutableDirectory() + "\\" + row.library;
    if (HMODULE module = ::LoadLibraryA(besideProgram.c_str())) return module;
    return ::LoadLibraryA(row.library);
  }
  char systemDirectory[MAX_PATH];
  UINT length = ::GetSystemDirectoryA(systemDirectory, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  std::string path = std::string(systemDirectory, length) + "\\" + row.library;
  return ::LoadLibraryA(path.c_str());
}

}  // namespace

std::string ExecutableDirectory() {
  char path[MAX_PATH];
  DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string directory(path, length);
  size_t cut = directory.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : directory.substr(0, cut);
}

void* BindRow(Row which) {
  int index = static_cast<int>(which);
  EngineApiRow& row = engineApi[index];
  HMODULE module = LoadRowLibrary(row, index < kEngineRowCount);
  FARPROC address = module ? ::GetProcAddress(module, row.function) : nullptr;
  if (!address) {
    if (module) ::FreeLibrary(module);
    FatalBindingError(row.library, row.function);
  }
  row.module = module;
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
