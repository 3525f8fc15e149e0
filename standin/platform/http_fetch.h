// Fetching a page over http(s) through the net layer, for the loader.
#pragma once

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

// Drops the net layer (and every request in flight) when the engine ends.
void ReleaseNet();

}  // namespace standin
