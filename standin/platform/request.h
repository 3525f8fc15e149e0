// What the loading part and the scripts ask for and get back: a request (a
// navigation, or a resource such as an external script), the result of a
// fetch, and the handle of a fetch in flight.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/url.h"
#include "engine/engine_interface.h"

namespace standin {

struct LoadRequest {
  Url url;
  int type = WKE_NAVIGATION_TYPE_OTHER;
  std::string method = "GET";
  std::string body;         // POST body
  std::string contentType;  // of the POST body
  std::string referrer;     // the page the request started from
  bool inMemory = false;    // the document is `html`, no fetch
  std::string html;         // UTF-8
  int historyOffset = 0;    // 0: a new entry; else back (-1) / forward (+1) by this much
  bool reload = false;      // the current entry is loaded again
  bool replace = false;     // the new page takes the current entry's place (location.replace)
  bool fromHttpPage = false;  // started by an http(s) page: file: URLs are refused
  // Request headers a page's script added (XMLHttpRequest), and whether the
  // engine's cookies go with the request and its response's are kept.
  std::vector<std::pair<std::string, std::string>> headers;
  bool credentials = true;
};

struct FetchResult {
  bool ok = false;
  std::string finalUrl;  // after redirects
  int status = 0;
  std::string contentType;
  std::string contentDisposition;
  std::string statusText;
  std::vector<std::pair<std::string, std::string>> headers;  // of the final response, in order
  std::string body;   // raw bytes
  std::string error;  // why it failed
};

// A fetch in flight; destroying it cancels the fetch, and its result never comes.
class PendingFetch {
 public:
  virtual ~PendingFetch() = default;
};

}  // namespace standin
