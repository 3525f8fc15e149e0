// Fetching over http(s): until the net layer is wired in, an http load fails
// cleanly with an error page.
#include "platform/http_fetch.h"

#include "platform/engine.h"

namespace standin {

std::unique_ptr<HttpFetch> StartHttpFetch(wkeWebView view, unsigned generation, const NavigationRequest&) {
  PostViewTask(view, [generation](wkeWebView target) {
    FetchResult result;
    result.error = "http is not available in this build.";
    FetchFinished(target, generation, std::move(result));
  });
  return std::make_unique<HttpFetch>();
}

}  // namespace standin
