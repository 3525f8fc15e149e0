// Whole files: see files.h.
#include "platform/files.h"

#include <windows.h>

#include <algorithm>

#include "platform/owner.h"

namespace standin {
namespace {

// CreateFileW's handle, or null (not INVALID_HANDLE_VALUE) when it failed.
OwnedHandle OpenFile(const std::filesystem::path& file, DWORD access, DWORD disposition) {
  // Others may read the file while this handle is open, but may not write, delete or rename it.
  HANDLE handle = CreateFileW(file.c_str(), access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  return OwnedHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
  OwnedHandle handle = OpenFile(file, GENERIC_READ, OPEN_EXISTING);
  if (!handle) return std::nullopt;
  std::string bytes;
  LARGE_INTEGER size{};
  // The size only serves to reserve memory. If it is unknown, or 1 GiB or more, the string simply
  // grows as the loop below appends blocks of up to 16 KiB.
  if (GetFileSizeEx(handle.get(), &size) && size.QuadPart > 0 && size.QuadPart < (1LL << 30))
    bytes.reserve(static_cast<size_t>(size.QuadPart));
  char buffer[16384];
  DWORD got = 0;
  while (ReadFile(handle.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  return bytes;
}

bool ReplaceFileContents(const std::filesystem::path& file, std::string_view bytes) {
  std::error_code ignored;
  // An error here is ignored because a folder that is still missing makes the open below fail,
  // which returns false.
  std::filesystem::create_directories(file.parent_path(), ignored);
  std::filesystem::path temporary = file;
  // The suffix is added to the full name, so cookies.dat is written as cookies.dat.partial in the
  // same folder.
  temporary += L".partial";
  {
    // The inner scope closes the handle before the move, which would fail on a file still open
    // without delete sharing.
    OwnedHandle handle = OpenFile(temporary, GENERIC_WRITE, CREATE_ALWAYS);
    if (!handle) return false;
    for (size_t done = 0; done < bytes.size();) {
      // At most 1 MiB goes into a call: 2.5 MiB takes writes of 1, 1 and 0.5 MiB, or more if a
      // write comes back short.
      DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20)), wrote = 0;
      if (!WriteFile(handle.get(), bytes.data() + done, chunk, &wrote, nullptr) || wrote == 0) {
        // Closed first, since the open handle would block the deletion.
        handle.reset();
        DeleteFileW(temporary.c_str());
        return false;
      }
      done += wrote;
    }
  }
  if (MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  DeleteFileW(temporary.c_str());
  return false;
}

}  // namespace standin
