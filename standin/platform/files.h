// Whole files at paths in any language: read at once; written through a
// temporary file beside the file and moved over it, so that a file is never
// left half written (a crash or a full disk keeps the old one).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

// The file's bytes; nothing when it cannot be opened (a missing file).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

// Puts bytes in the file's place, making its folder if need be; false (the
// old file kept) when they cannot be written.
bool ReplaceFileContents(const std::filesystem::path& file, std::string_view bytes);

}  // namespace standin
