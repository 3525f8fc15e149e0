// The engine's callbacks around a document's scripts: the new context is
// announced (with the main frame) before any of the page's scripts runs, so
// the program can give it globals; the window hears beforeunload and unload
// before its context goes, resize when the view changes size.
#include "tests/integration/script_fixture.h"

namespace integration {
namespace {

struct Created {
  std::vector<wkeWebFrameHandle> frames;
  std::vector<void*> contexts;
};

// Gives every new context a global the page's first script reads.
void GiveGlobal(wkeWebView view, void* param, wkeWebFrameHandle frame, void* context, int, int) {
  auto* created = static_cast<Created*>(param);
  created->frames.push_back(frame);
  created->contexts.push_back(context);
  api::jsSetGlobal(static_cast<jsExecState>(context), "givenByProgram",
                   api::wkeRunJS(view, "return 'given:' + typeof document.body;"));
}

TEST_F(Scripts, ANewContextIsAnnouncedBeforeThePagesScriptsRun) {
  Created created;
  api::wkeOnDidCreateScriptContext(view, &GiveGlobal, &created);
  ASSERT_TRUE(LoadHtml(L"<body><script>document.title = typeof givenByProgram == 'string' ? givenByProgram : 'missing';"
                       L"</script></body>"));
  EXPECT_EQ(Title(), "given:object");
  ASSERT_EQ(created.frames.size(), 1u);
  EXPECT_EQ(created.frames[0], api::wkeWebFrameGetMainFrame(view));
  EXPECT_TRUE(api::wkeIsMainFrame(view, created.frames[0]));
  EXPECT_EQ(created.contexts[0], api::wkeGlobalExec(view));
}

TEST_F(Scripts, TheWindowHearsUnloadBeforeItsContextGoesAndResizeWhenTheViewChanges) {
  ASSERT_TRUE(LoadHtml(L"<body onunload=\"console.log('unload attribute')\"><script>"
                       L"window.addEventListener('beforeunload', function() { console.log('beforeunload'); });"
                       L"window.addEventListener('unload', function() { console.log('unload listener'); });"
                       L"window.onresize = function() { document.title = 'resized to ' + innerWidth; };</script></body>"));
  api::wkeResize(view, 300, 200);
  EXPECT_TRUE(WaitForTitle("resized to 300"));
  ASSERT_TRUE(LoadHtml(L"<p>next</p>"));
  std::vector<std::string> messages;
  for (const ConsoleMessage& m : console) messages.push_back(m.message);
  EXPECT_EQ(messages, (std::vector<std::string>{"beforeunload", "unload attribute", "unload listener"}));
}

}  // namespace
}  // namespace integration
