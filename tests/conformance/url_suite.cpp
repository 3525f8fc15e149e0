// The URL suite: every case of urltestdata.json parses its input against its
// base (or alone when the base is null) and must give the expected href and
// parts, or fail where "failure" is expected.
#include <cstdio>

#include "json.h"
#include "suites.h"
#include "url.h"

namespace conformance {
namespace {

using standin::Url;

// The URL's parts as the test data names them.
std::vector<std::pair<std::string, std::string>> Parts(const Url& url) {
  // A negative port means the URL has none; "port" is then empty and "host" gets no colon.
  std::string port = url.port >= 0 ? std::to_string(url.port) : "";
  return {
      {"href", url.Serialize()},
      {"protocol", url.scheme + ":"},
      {"username", url.username},
      {"password", url.password},
      {"host", url.host + (port.empty() ? "" : ":" + port)},
      {"hostname", url.host},
      {"port", port},
      {"pathname", url.path},
      {"search", url.hasQuery && !url.query.empty() ? "?" + url.query : ""},
      {"hash", url.hasFragment && !url.fragment.empty() ? "#" + url.fragment : ""},
  };
}

}  // namespace

SuiteResult RunUrl(const std::filesystem::path& root, const Options& options) {
  SuiteResult result;
  FileResult file;
  file.name = "urltestdata.json";
  // A filter that leaves this file out gives a result with no files, which adds nothing to the
  // totals.
  if (!options.filter.empty() && file.name.find(options.filter) == std::string::npos) return result;
  Json json;
  // The file's text is a temporary, which is fine because the Json tree holds copies of its
  // strings.
  if (!ParseJson(ReadFile(root / "url" / file.name), json)) {
    std::printf("url: %s is not JSON\n", file.name.c_str());
    return result;
  }
  for (const Json& test : json.array) {
    if (test.type != Json::Type::Object) continue;  // comments
    const Json* input = test.Find("input");
    const Json* base = test.Find("base");
    if (!input) continue;
    // Counted only after the skips above, so comments and entries without an input do not lower
    // the pass rate.
    ++file.total;
    // A missing base is treated like a null one: the input is parsed alone.
    Url url = base && !base->IsNull() ? standin::ResolveUrl(standin::ParseUrl(base->string), input->string)
                                       : standin::ParseUrl(input->string);
    std::string expected, actual;
    // The presence of the "failure" key decides, not its value. A URL that parsed anyway is
    // serialized, so the verbose output shows what was accepted.
    if (test.Find("failure")) {
      expected = "failure";
      actual = url.valid ? url.Serialize() : "failure";
    } else if (!url.valid) {
      expected = test.Find("href")->string;
      actual = "failure";
    } else {
      // Only parts the case names are compared. Both strings get the same labelled lines in the
      // same order, so one differing part makes them unequal, and a verbose run shows which.
      for (const auto& [name, value] : Parts(url)) {
        const Json* want = test.Find(name);
        if (!want) continue;
        expected += name + ": " + want->string + "\n";
        actual += name + ": " + value + "\n";
      }
    }
    if (expected == actual) ++file.passed;
    else if (options.verbose)
      std::printf("FAIL url: <%s> against <%s>\n--- expected\n%s\n--- actual\n%s\n\n", input->string.c_str(),
                  base && !base->IsNull() ? base->string.c_str() : "", expected.c_str(), actual.c_str());
  }
  result.files.push_back(file);
  return result;
}

}  // namespace conformance
