// The fixture of the page-script tests: an engine view with the console
// recorded, and ways for a test to run script in the page and read back
// what the page reports (its title).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "tests/integration/engine_fixture.h"

namespace integration {

struct ConsoleMessage {
  int level;
  std::string message;
  std::string source;
  unsigned line;
};

// One script and what the page reports after it: a table row.
struct ScriptCase {
  const char* script;
  const char* title;
};

class Scripts : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    api::wkeOnConsole(view, &OnConsole, this);
  }

  // Runs a script's body in the page and gives back the title it leaves.
  std::string TitleAfter(const char* script) {
    api::wkeRunJS(view, script);
    return Title();
  }

  // Each case's script, and the title it leaves, in order.
  void ExpectTitles(std::initializer_list<ScriptCase> cases) {
    for (const ScriptCase& c : cases) {
      SCOPED_TRACE(c.script);
      EXPECT_EQ(TitleAfter(c.script), c.title);
    }
  }

  // Dispatches messages (posted work, timers) until the title is `title`.
  bool WaitForTitle(const std::string& title, DWORD limitMs = 5000) {
    return PumpUntil([&] { return Title() == title; }, limitMs);
  }

  // A script value the page computed, as the page itself reads it back
  // through a global: "type:value".
  std::string Described(jsValue value) {
    api::jsSetGlobal(api::wkeGlobalExec(view), "given", value);
    return TitleAfter("document.title = typeof given + ':' + given;");
  }

  size_t CountPixels(uint32_t color) {
    std::vector<uint32_t> pixels = Snapshot();
    return size_t(std::count(pixels.begin(), pixels.end(), color));
  }

  std::vector<ConsoleMessage> console;

 private:
  static void OnConsole(wkeWebView, void* param, int level, wkeString message, wkeString source, unsigned line,
                        wkeString) {
    static_cast<Scripts*>(param)->console.push_back(
        {level, Narrow(api::wkeGetStringW(message)), Narrow(api::wkeGetStringW(source)), line});
  }
};

}  // namespace integration
