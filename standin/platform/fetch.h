// Fetching what a page needs: over http(s) through the net layer, with the
// engine's cookies, and from local files.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/proxy.h"
#include "platform/request.h"

namespace standin {

// Sends the request with the user agent, the proxy and the engine's cookies
// (none, and none kept from the response, without the request's credentials);
// done runs once, on the UI thread from the message loop, with the result
// (a request that cannot be started fails the same way, later), unless the
// fetch is cancelled first.
std::unique_ptr<PendingFetch> StartHttpFetch(const LoadRequest& request, const std::string& userAgent,
                                             const ProxySetting& proxy, std::function<void(FetchResult)> done);

// The same, waiting for the answer on the calling thread.
FetchResult FetchHttpNow(const LoadRequest& request, const std::string& userAgent, const ProxySetting& proxy);

// The bytes of a file: URL (as large as an http body may be, no larger), or
// why they cannot be read.
FetchResult ReadFileUrl(const Url& url);

// Drops the net layer (and every request in flight) when the engine ends.
void ReleaseNet();

}  // namespace standin
