// Navigation and loading of a view: what is asked before a navigation, how a
// document is fetched (memory, file:, http through the net layer), how it is
// committed, and the history that back, forward and reload walk.
#pragma once

#include <memory>
#include <string>

#include "core/history.h"
#include "core/url.h"
#include "platform/exports.h"

namespace standin {

class HttpFetch;

// One navigation: where to, how, and what it does to the history.
struct LoadRequest {
  Url url;
  int type = WKE_NAVIGATION_TYPE_OTHER;
  std::string method = "GET";
  std::string body;         // POST body
  std::string contentType;  // of the POST body
  std::string referrer;     // the page the navigation started from
  bool inMemory = false;    // the document is `html`, no fetch
  std::string html;         // UTF-8
  int historyOffset = 0;    // 0: a new entry; else back (-1) / forward (+1) by this much
  bool reload = false;      // the current entry is loaded again
  bool fromHttpPage = false;  // started by an http(s) page: file: URLs are refused
};

class Loader {
 public:
  Loader();
  ~Loader();

  enum class State { Idle, Loading, Succeeded, Failed, Canceled };
  State state = State::Idle;
  bool documentReady = false;
  History history;
  unsigned requested = 0;   // bumped by every navigation asked for and every stop; only the latest starts
  unsigned generation = 0;  // bumped by every start and stop; stale results are dropped
  std::unique_ptr<HttpFetch> fetch;  // the request in flight, if any
  std::unique_ptr<LoadRequest> pending;  // what the fetch in flight is for
};

// Starts a navigation from the message loop (the navigation callback is asked
// there first; false cancels it).
void Navigate(wkeWebView view, LoadRequest request);

// Cancels the navigation in flight; the loading-finish callback reports it
// canceled.
void StopLoading(wkeWebView view);

// Drops the navigation in flight without a word (the view is going away).
void AbandonLoading(wkeWebView view);

// Back (-1) or forward (+1) through the history; false when there is no entry.
bool GoInHistory(wkeWebView view, int offset);

void Reload(wkeWebView view);

// Called by the fetchers on the UI thread.
struct FetchResult {
  bool ok = false;
  std::string finalUrl;      // after redirects
  int status = 0;
  std::string contentType;
  std::string contentDisposition;
  std::string body;          // raw bytes
  std::string error;         // why it failed
};
void FetchFinished(wkeWebView view, unsigned generation, FetchResult result);

// The bytes of a file: URL (as large as an http body may be, no larger), or
// why they cannot be read.
FetchResult ReadFileUrl(const Url& url);

}  // namespace standin
