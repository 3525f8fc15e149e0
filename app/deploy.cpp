/*
 * Puts the engine library beside the executable when it is not there yet. The image is written and
 * flushed under a temporary name, then renamed, so the final name shows a complete file or none.
 */
#include "app/deploy.h"

#include <windows.h>

#include "engine/engine_api.h"
#include "resources/engine_image.h"

namespace app {

namespace {

struct FileHandle {
  HANDLE handle;
  explicit FileHandle(HANDLE h) : handle(h) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
};

// Writes the whole image in one piece; true only when every byte is on disk.
bool WriteImage(const std::string& path) {
  // Share mode 0 would block the later rename, so the handle has to be closed first; the
  // FileHandle destructor does that as WriteImage returns.
  FileHandle file(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
  if (file.handle == INVALID_HANDLE_VALUE) return false;
  DWORD size = static_cast<DWORD>(EngineImage.length);
  DWORD written = 0;
  return ::WriteFile(file.handle, EngineImage.bytes, size, &written, nullptr) && written == size &&
         ::FlushFileBuffers(file.handle);
}

}  // namespace

std::string RunDirectory() { return engine::ExecutableDirectory(); }

std::string EngineFilePath() { return RunDirectory() + "/node.dll"; }

void DeployEngine() {
  std::string target = EngineFilePath();
  if (api::PathFileExistsA(target.c_str()) == 1) return;
  // The process id keeps two instances started together from writing the same temporary file.
  std::string temporary = target + ".partial-" + std::to_string(::GetCurrentProcessId());
  // Without MOVEFILE_REPLACE_EXISTING the move fails if the target has appeared meanwhile; the
  // temporary file is then deleted.
  if (WriteImage(temporary) && ::MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return;
  ::DeleteFileA(temporary.c_str());
}

}  // namespace app
