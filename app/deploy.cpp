#include "app/deploy.h"

#include <windows.h>

#include <cwchar>

#include "engine/engine_api.h"
#include "engine/owned.h"
#include "resources/engine_image.h"

namespace app {

namespace {

constexpr wchar_t kEngineFileName[] = L"node.dll";
// The temporary file of a deployment: the engine file's name, this marker and
// the writing process's id.
constexpr wchar_t kPartialMarker[] = L".partial-";

using FileHandle = engine::Owned<HANDLE, ::CloseHandle>;
using FindHandle = engine::Owned<HANDLE, ::FindClose>;

// Writes the whole image in one piece; true only when every byte is on disk.
bool WriteImage(const std::wstring& path) {
  HANDLE created = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                 nullptr);
  if (created == INVALID_HANDLE_VALUE) return false;
  FileHandle file(created);
  DWORD size = static_cast<DWORD>(EngineImage.length);
  DWORD written = 0;
  return ::WriteFile(file.get(), EngineImage.bytes, size, &written, nullptr) && written == size &&
         ::FlushFileBuffers(file.get());
}

// Whether a process with this id is running now.
bool ProcessRuns(DWORD id) {
  FileHandle process(::OpenProcess(SYNCHRONIZE, FALSE, id));
  return process && ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

// Removes the temporary files of deployments whose process has ended: they
// were cut short (the process was killed while it wrote). A file whose
// process still runs is its deployment in progress and is left to it.
void RemoveLeftovers(const std::wstring& directory) {
  const std::wstring prefix = std::wstring(kEngineFileName) + kPartialMarker;
  WIN32_FIND_DATAW found;
  HANDLE first = ::FindFirstFileW((directory + L"/" + prefix + L"*").c_str(), &found);
  if (first == INVALID_HANDLE_VALUE) return;
  FindHandle search(first);
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (std::wcsncmp(found.cFileName, prefix.c_str(), prefix.size()) != 0) continue;
    const wchar_t* digits = found.cFileName + prefix.size();
    wchar_t* end = nullptr;
    unsigned long id = std::wcstoul(digits, &end, 10);
    if (end == digits || *end != L'\0' || ProcessRuns(id)) continue;
    ::DeleteFileW((directory + L"/" + found.cFileName).c_str());
  } while (::FindNextFileW(search.get(), &found));
}

// A number in decimal digits.
std::wstring Decimal(unsigned long number) {
  wchar_t digits[16];
  wchar_t* first = digits + 16;
  do {
    *--first = static_cast<wchar_t>(L'0' + number % 10);
    number /= 10;
  } while (number != 0);
  return std::wstring(first, digits + 16);
}

}  // namespace

std::wstring RunDirectory() { return engine::ExecutableDirectory(); }

std::wstring EngineFilePath() { return RunDirectory() + L"/" + kEngineFileName; }

void DeployEngine() {
  RemoveLeftovers(RunDirectory());
  std::wstring target = EngineFilePath();
  if (api::PathFileExistsW(target.c_str()) == 1) return;
  std::wstring temporary = target + kPartialMarker + Decimal(::GetCurrentProcessId());
  if (WriteImage(temporary) && ::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return;
  ::DeleteFileW(temporary.c_str());
}

}  // namespace app
