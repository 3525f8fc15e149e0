// The navigations of one view: what is asked before one starts, how its
// document is fetched (memory, file:, http), how it is shown, the state
// wkeIsLoading and its kin read, and the history that back, forward and
// reload walk.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/history.h"
#include "core/url.h"
#include "platform/page.h"
#include "platform/request.h"

namespace standin {

// What a navigation asks of its view and reports to it. After any call that
// reaches the program (they all may), the view may be gone: Gone() says so,
// and the navigation stops there.
class NavigationHost {
 public:
  // The navigation callback; false cancels the navigation.
  virtual bool AllowNavigation(int type, const std::string& url) = 0;
  // The load-url-begin and net-response callbacks: true when the program
  // takes the request, or the response, over.
  virtual bool TakeOverRequest(const std::string& url) = 0;
  virtual bool TakeOverResponse(const std::string& url) = 0;
  // The download callback: the response is not a document to show. True
  // when the program takes the file.
  virtual bool Download(const std::string& url) = 0;
  // The load-url-end callback, with the response's bytes.
  virtual void ResponseArrived(const std::string& url, std::string& body) = 0;
  virtual void UrlChanged(const std::string& url) = 0;
  virtual void TitleChanged(const std::string& title) = 0;
  virtual void DocumentReady() = 0;
  // The main frame started loading (its loading ends with LoadingFinished).
  virtual void LoadingStarted() = 0;
  virtual void LoadingFinished(const std::string& url, int result, std::string_view reason) = 0;

  // The old document's scripts go before the new one is shown; the new one's
  // run once it is, then done (unless the document is replaced first).
  virtual void CloseScripts() = 0;
  virtual void StartScripts(std::function<void()> done) = 0;
  // Runs done once the document's style sheets and images are in (at once
  // when they are); a new document drops it.
  virtual void WhenSubresourcesLoaded(std::function<void()> done) = 0;
  virtual void FireLoadEvent() = 0;
  // A navigation within the document: its fragment changed (hashchange), or
  // the view went back or forward between its entries (popstate).
  virtual void FragmentChanged(const std::string& oldUrl, const std::string& newUrl) = 0;
  virtual void HistoryTraversed(const std::string& oldUrl, const std::string& newUrl) = 0;
  // A new document is shown: the whole view is painted again.
  virtual void RepaintAll() = 0;
  // The page scrolled to a fragment's target.
  virtual void PageScrolled() = 0;

  // An http(s) fetch with the view's user agent and proxy; done runs from
  // the message loop while the view lives.
  virtual std::unique_ptr<PendingFetch> Fetch(const LoadRequest& request, std::function<void(FetchResult)> done) = 0;
  // The bytes of a file: URL, read at once.
  virtual FetchResult ReadFile(const Url& url) = 0;
  // Runs task from the message loop, unless the view has gone by then.
  virtual void Post(std::function<void()> task) = 0;
  virtual bool Gone() const = 0;

 protected:
  ~NavigationHost() = default;
};

// The most text one document may have: its tree, styles and layout take
// some 70 bytes for each byte of dense markup, and a page past this would
// take the engine's address space with it. Such a page shows an error page.
inline constexpr size_t kMaxDocumentBytes = 8u << 20;

class Navigation {
 public:
  Navigation(NavigationHost& host, Page& page);
  Navigation(const Navigation&) = delete;
  Navigation& operator=(const Navigation&) = delete;

  enum class State { Idle, Loading, Succeeded, Failed, Canceled };
  State state() const { return state_; }
  bool documentReady() const { return documentReady_; }
  History& history() { return history_; }
  const History& history() const { return history_; }

  // Starts a navigation from the message loop (the navigation callback is
  // asked there first). A later navigation, or a stop, makes it give way.
  void Navigate(LoadRequest request);
  // Cancels the navigation in flight; the loading-finish callback reports it
  // canceled.
  void Stop();
  // Drops the navigation in flight without a word (the view is going away).
  void Abandon();
  // Back (-1) or forward (+1) through the history; false when there is no
  // entry. Between entries of the shown document, the document stays.
  bool GoInHistory(int offset);
  void Reload();

  // A navigation to a fragment of the shown document, asked of the
  // navigation callback at once; false when refused. A new history entry of
  // the document, or the current one changed (replace).
  bool NavigateToFragment(const Url& url, bool replace, int type);
  // pushState and replaceState: an entry of the shown document at url with a state.
  void PushState(const Url& url, std::string state, bool replace);

 private:
  void Start(LoadRequest request, unsigned ticket);
  void LoadFile(const LoadRequest& request);
  void Fetched(unsigned generation, FetchResult result);
  void Commit(const LoadRequest& request, const Url& url, std::string source, std::string charset,
              std::string_view contentType, bool isError);
  void Fail(const LoadRequest& request, const Url& url, std::string_view reason);
  void DocumentReady();
  void DocumentLoaded(bool isError);
  void ReportFinish(int result, std::string_view reason);
  // The shown document at another URL (of its own entries), with the URL callback.
  void MoveWithinDocument(const Url& url);
  void ScrollToFragment(const Url& url);

  NavigationHost& host_;
  Page& page_;
  State state_ = State::Idle;
  bool documentReady_ = false;
  History history_;
  unsigned requested_ = 0;   // bumped by every navigation asked for and every stop; only the latest starts
  unsigned generation_ = 0;  // bumped by every start and stop; stale results are dropped
  unsigned document_ = 0;    // the shown document's number (HistoryEntry::document)
  std::unique_ptr<PendingFetch> fetch_;   // the request in flight, if any
  std::unique_ptr<LoadRequest> pending_;  // what the fetch in flight is for
};

}  // namespace standin
