// The conformance runner's suites: each reads its public data files and
// checks the stand-in's parsers against them, file by file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace conformance {

struct FileResult {
  std::string name;  // the data file, relative to the suite's folder
  int passed = 0;
  int total = 0;
};

struct SuiteResult {
  std::vector<FileResult> files;
  std::vector<std::string> notes;  // how the suite counts, printed before the totals
};

struct Options {
  bool verbose = false;  // print every failing case
  std::string filter;    // only data files whose name contains this
};

// root is the conformance folder (html5lib/ and url/ below it).
SuiteResult RunTreeConstruction(const std::filesystem::path& root, const Options& options);
SuiteResult RunTokenizer(const std::filesystem::path& root, const Options& options);
SuiteResult RunUrl(const std::filesystem::path& root, const Options& options);

// The whole file as bytes; "" when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// Data files of a folder with the given extension, sorted by name.
std::vector<std::filesystem::path> DataFiles(const std::filesystem::path& dir, const std::string& extension,
                                             const Options& options);

}  // namespace conformance
