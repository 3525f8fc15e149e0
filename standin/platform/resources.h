// The style sheets and images of the document a view shows: loaded through
// the view's loader as the document itself is (the load-url-begin and
// load-url-end callbacks, the user agent, cookies and proxy; file: only for
// a document that is not from the web; data: URLs inline), kept for that
// document, and handed to its styles and layout.
//
// Style sheets (<link rel=stylesheet> and their @imports) hold the first
// paint back until they have arrived or failed, as in browsers; images come
// when they come, each one laying the page out again. A document's loading
// is finished once all of them are in.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/css.h"
#include "core/dom.h"
#include "core/layout.h"
#include "core/url.h"
#include "platform/images.h"
#include "platform/request.h"

namespace standin {

// What the loading of a document's sheets and images asks of its view.
// After any call that reaches the program the view may be gone: Gone() says so.
class ResourceHost {
 public:
  // The load-url-begin callback: true when the program takes the request over.
  virtual bool TakeOverRequest(const std::string& url) = 0;
  // The load-url-end callback, with the response's bytes.
  virtual void ResponseArrived(const std::string& url, std::string& body) = 0;
  virtual std::unique_ptr<PendingFetch> Fetch(const LoadRequest& request, std::function<void(FetchResult)> done) = 0;
  virtual FetchResult ReadFile(const Url& url) = 0;
  // Runs task from the message loop, unless the view has gone by then.
  virtual void Post(std::function<void()> task) = 0;
  // Something arrived: the page's styles (a sheet) or its layout (an image)
  // are out of date, and it is painted again.
  virtual void ResourcesChanged(bool styles) = 0;
  virtual bool Gone() const = 0;

 protected:
  ~ResourceHost() = default;
};

class Resources : public ImageSource {
 public:
  explicit Resources(ResourceHost& host);
  ~Resources();
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  // A new document: what the old one loaded is dropped (loads in flight
  // stop), and the new one's sheets and images are asked for, from the
  // message loop. documentUrl is where it came from (the referrer, and
  // whether it may read files); base is what its references resolve against.
  void Start(const Node& document, const Url& documentUrl, const Url& base);

  // Sheets that hold the first paint back are still on their way.
  bool SheetsPending() const { return pendingSheets_ > 0; }
  // Runs done once every sheet and image asked for so far (and any asked
  // for meanwhile) has arrived or failed; at once when none is on its way.
  // A new document drops it.
  void WhenLoaded(std::function<void()> done);

  // The author sheets of the document as its tree is now, in cascade order
  // (each sheet after its imports), those whose media match. Sheets the
  // tree links to but that were not asked for yet are asked for now.
  void AuthorSheets(const Node& document, const MediaContext& media, std::vector<const StyleSheet*>* out);

  // ImageSource: an <img>'s image as far as it has come (asked for now if
  // it was not yet).
  ImageInfo Find(const Node& image) override;
  // Runs done once the image an <img> names has arrived (true) or failed
  // (false: an empty or unusable src fails), asking for it if it was not
  // yet; from the message loop, posted when it is in already. A new
  // document drops it.
  void WhenImageSettled(const Node& image, std::function<void(bool ok)> done);
  // The same for the sheet a <link> names (asked for now if it was not yet).
  void WhenSheetSettled(const Node& link, std::function<void(bool ok)> done);

 private:
  struct Sheet;
  struct Image;

  int RequestSheet(const std::string& url, int depth);
  Image& RequestImage(const std::string& url);
  void Load(const std::string& url, std::function<void(bool ok, std::string body, std::string contentType)> done);
  void SheetArrived(int index, bool ok, const std::string& body, const std::string& contentType);
  void ImageArrived(const std::string& url, bool ok, const std::string& body);
  void Finished();
  void Append(int sheet, const MediaContext& media, std::vector<const StyleSheet*>* out, int depth) const;
  std::string Resolve(const Url& base, std::string_view reference) const;

  ResourceHost& host_;
  Url documentUrl_;
  Url base_;
  unsigned generation_ = 0;  // bumped by every document: late results of an old one are dropped
  std::vector<std::unique_ptr<Sheet>> sheets_;
  struct Linked {
    std::string href;  // as the element gave it
    int sheet;
  };
  std::unordered_map<const Node*, Linked> linked_;  // <link> element -> its sheet
  struct InlineSheet {
    bool parsed = false;
    std::string text;
    StyleSheet sheet;
    std::vector<int> imports;  // sheet indices for sheet.imports
  };
  std::unordered_map<const Node*, InlineSheet> inline_;  // <style> element -> its parsed text
  std::unordered_map<std::string, std::unique_ptr<Image>> images_;  // by URL
  std::unordered_map<unsigned, std::unique_ptr<PendingFetch>> fetches_;  // in flight, by serial
  unsigned nextFetch_ = 0;
  int pending_ = 0, pendingSheets_ = 0;
  std::vector<std::function<void()>> whenLoaded_;
};

}  // namespace standin
