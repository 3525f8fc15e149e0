// The conformance runner (make conformance): measures the stand-in's HTML
// tokenizer, HTML tree builder and URL parser against the public html5lib
// and URL test suites, printing a pass count per data file and one total
// line per suite:  tree-construction: 1700/1784 passed
//
// Usage: conformance [-v] [--only NAME] [FOLDER]
//   FOLDER   the conformance data (default: ../shared/conformance beside the project)
//   -v       print every failing case with what was expected and what came out
//   --only   run only the data files whose name contains NAME
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "suites.h"

namespace conformance {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::filesystem::path> DataFiles(const std::filesystem::path& dir, const std::string& extension,
                                             const Options& options) {
  std::vector<std::filesystem::path> out;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    const auto& path = entry.path();
    if (!entry.is_regular_file() || path.extension() != extension) continue;
    if (!options.filter.empty() && path.filename().string().find(options.filter) == std::string::npos) continue;
    out.push_back(path);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace conformance

int main(int argc, char** argv) {
  using namespace conformance;
  Options options;
  std::filesystem::path root = QLOOKUP_CONFORMANCE_DIR;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-v") options.verbose = true;
    else if (arg == "--only" && i + 1 < argc) options.filter = argv[++i];
    else root = arg;
  }
  if (!std::filesystem::is_directory(root / "html5lib") || !std::filesystem::is_directory(root / "url")) {
    std::fprintf(stderr, "conformance: no suites at %s\n", root.string().c_str());
    return 2;
  }

  struct Suite {
    const char* name;
    SuiteResult (*run)(const std::filesystem::path&, const Options&);
  };
  const Suite suites[] = {
      {"tree-construction", RunTreeConstruction},
      {"tokenizer", RunTokenizer},
      {"url", RunUrl},
  };
  std::vector<std::string> totals, notes;
  for (const Suite& suite : suites) {
    SuiteResult result = suite.run(root, options);
    int passed = 0, total = 0;
    for (const FileResult& file : result.files) {
      std::printf("%-20s %-48s %5d/%-5d %5.1f%%\n", suite.name, file.name.c_str(), file.passed, file.total,
                  file.total ? 100.0 * file.passed / file.total : 100.0);
      passed += file.passed;
      total += file.total;
    }
    for (const std::string& note : result.notes) notes.push_back(std::string(suite.name) + ": " + note);
    char line[128];
    std::snprintf(line, sizeof line, "%s: %d/%d passed", suite.name, passed, total);
    totals.push_back(line);
  }
  std::printf("\n");
  for (const std::string& note : notes) std::printf("(%s)\n", note.c_str());
  for (const std::string& line : totals) std::printf("%s\n", line.c_str());
  return 0;
}
