// location and history from page scripts: the URL in parts, navigations to
// other documents (asked of the navigation callback) and within this one
// (fragments, pushState) with their events, back and forward between the
// entries of one document, and what may not be pushed.
#include "tests/integration/script_fixture.h"

namespace integration {
namespace {

// Keeps the URLs that the navigation callback was asked about, in order. Tests compare the whole
// list, so one extra or missing question fails them.
struct Asked {
  std::vector<std::string> urls;
  // Static, so that it passes as a plain function pointer, with the Asked object coming back
  // through param. Answering true lets the navigation go on, which the tests that then wait for a
  // load need.
  static bool Allow(wkeWebView, void* param, int, wkeString url) {
    static_cast<Asked*>(param)->urls.push_back(Narrow(api::wkeGetStringW(url)));
    return true;
  }
};

class Locations : public Scripts {
 protected:
  void SetUp() override {
    Scripts::SetUp();
    // The first page is loaded before the callback is registered, and urls is emptied after it, so
    // a test finds nothing from this load in either list.
    ASSERT_TRUE(LoadUrl(ServerUrl("/page/long?x=1#start")));
    api::wkeOnNavigation(view, &Asked::Allow, &asked);
    urls.clear();
  }
  Asked asked;
};

TEST_F(Locations, LocationReadsTheDocumentsUrlInParts) {
  const std::string port = std::to_string(QLOOKUP_TEST_PORT);
  const std::string href = ServerUrl("/page/long?x=1#start");
  // The c_str() pointers point into temporary strings that live until this whole statement ends,
  // so they are good for the call but must not be kept. In the last case "#start" is six
  // characters long, which is why slice(-6) gives exactly the fragment.
  ExpectTitles({
      {"document.title = location.href + '|' + location", (href + "|" + href).c_str()},
      {"document.title = [location.protocol, location.host, location.hostname, location.port].join('|')",
       ("http:|127.0.0.1:" + port + "|127.0.0.1|" + port).c_str()},
      {"document.title = [location.pathname, location.search, location.hash, location.origin].join('|')",
       ("/page/long|?x=1|#start|http://127.0.0.1:" + port).c_str()},
      {"document.title = (window.location === document.location) + location.toString().slice(-6)", "true#start"},
  });
}

TEST_F(Locations, AFragmentNavigationKeepsTheDocumentScrollsAndRaisesHashchange) {
  // Hash, length and scroll position are read in the script that sets the fragment, so they must
  // have changed by the next statement. The event comes later, hence the pumping further down.
  EXPECT_EQ(TitleAfter("location.hash = 'far'; document.title = location.hash + '|' + history.length + '|' + (pageYOffset > 1000)"),
            "#far|2|true");
  EXPECT_EQ(asked.urls, (std::vector<std::string>{ServerUrl("/page/long?x=1#far")}));
  EXPECT_EQ(urls.back(), ServerUrl("/page/long?x=1#far")) << "the URL callback hears of it";
  EXPECT_TRUE(PumpUntil([&] { return TitleAfter("document.title = events.join()") == "hash:start>far"; }));
  EXPECT_EQ(TitleAfter("location.href = '#anchor'; document.title = loads + '|' + location.hash"), "1|#anchor")
      << "the document stays";
  EXPECT_EQ(TitleAfter("location.hash = '#top'; document.title = pageYOffset == document.getElementById('top').offsetTop"),
            "true");
  // Back to the entry before: the same document, its popstate and hashchange.
  PumpPending();  // the hashchange events of the navigations before
  // The list is emptied in the same script that goes back, so it will hold just the two events of
  // this step, from #top to #anchor. The entry was made without a state, so popstate carries null.
  api::wkeRunJS(view, "events = []; history.back();");
  EXPECT_TRUE(PumpUntil([&] { return TitleAfter("document.title = events.join() + '|' + location.hash") ==
                                     "pop:null,hash:top>anchor|#anchor"; }))
      << Title();
}

TEST_F(Locations, BackAndForwardBetweenEntriesOfOneDocumentKeepIt) {
  api::wkeRunJS(view, "history.pushState({n: 1}, '', '/page/long?pushed');");
  // The push adds a second entry; the replacement changes that entry in place. Length 2 followed
  // by n = 2 reads as "22".
  ExpectTitles({
      {"document.title = location.search + '|' + history.length + '|' + history.state.n", "?pushed|2|1"},
      {"history.replaceState({n: 2}, '', '?replaced'); document.title = location.search + history.length + history.state.n",
       "?replaced22"},
  });
  EXPECT_TRUE(asked.urls.empty()) << "pushState asks no navigation";
  api::wkeRunJS(view, "history.back();");
  EXPECT_TRUE(PumpUntil([&] { return TitleAfter("document.title = events.join() + '|' + location.search + '|' + loads") ==
                                     "pop:null|?x=1|1"; }))
      << Title();
  api::wkeRunJS(view, "history.forward();");
  // The list was not emptied after going back, so the earlier "pop:null" still stands first. The
  // state is {"n":2}, the replaced one, not the pushed {n: 1}.
  EXPECT_TRUE(PumpUntil([&] { return TitleAfter("document.title = events.join() + '|' + location.search") ==
                                     "pop:null,pop:{\"n\":2}|?replaced"; }))
      << Title();
  ExpectTitles({
      {"try { history.pushState(null, '', 'http://other.example/'); } catch (e) { document.title = e.message.split(':')[0]; }",
       "SecurityError"},
  });
}

TEST_F(Locations, NavigationsToOtherDocumentsAskAndLoad) {
  api::wkeRunJS(view, "location.href = '/page/first';");
  ASSERT_TRUE(WaitForLoad());
  EXPECT_EQ(Title(), "First page");
  EXPECT_EQ(asked.urls, (std::vector<std::string>{ServerUrl("/page/first")}));
  EXPECT_EQ(TitleAfter("document.title = history.length"), "2");
  // This overwrites the entry of /page/first, so the step back below lands on the long page, where
  // without the replacement it would land on the first page.
  api::wkeRunJS(view, "location.replace('/page/second');");
  ASSERT_TRUE(WaitForLoad());
  EXPECT_EQ(TitleAfter("document.title = history.length + document.URL.slice(-7)"), "2/second") << "replace keeps the length";
  api::wkeRunJS(view, "history.back();");
  ASSERT_TRUE(WaitForLoad());
  EXPECT_EQ(Url(), ServerUrl("/page/long?x=1#start"));
  api::wkeRunJS(view, "location.reload();");
  ASSERT_TRUE(WaitForLoad());
  EXPECT_EQ(Url(), ServerUrl("/page/long?x=1#start"));
  api::wkeRunJS(view, "location.assign('/page/first');");
  ASSERT_TRUE(WaitForLoad());
  EXPECT_EQ(Title(), "First page");
}

}  // namespace
}  // namespace integration
