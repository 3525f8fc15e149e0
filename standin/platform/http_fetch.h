// Fetching a page over http(s) through the net layer, for the loader.
#pragma once

#include <functional>
#include <memory>

#include "platform/loader.h"

namespace standin {

// The request in flight; destroying it cancels the request.
class HttpFetch {
 public:
  virtual ~HttpFetch() = default;
};

// Sends the request with the view's user agent, cookies and proxy; the
// result reaches FetchFinished(view, generation, ...) on the UI thread.
std::unique_ptr<HttpFetch> StartHttpFetch(wkeWebView view, unsigned generation, const LoadRequest& request);

// The same for anything else the page needs (its external scripts): the
// result reaches `done` on the UI thread, inside a frame for the view, unless
// the view has gone.
std::unique_ptr<HttpFetch> StartFetch(wkeWebView view, const LoadRequest& request,
                                      std::function<void(wkeWebView, FetchResult)> done);

// Drops the net layer (and every request in flight) when the engine ends.
void ReleaseNet();

}  // namespace standin
