// A document's style sheets and images: see resources.h.
#include "platform/resources.h"

#include "core/ascii.h"
#include "core/charset.h"
#include "core/data_url.h"
#include "core/style.h"

namespace standin {
namespace {

// Loads a document's style sheets and images, and reports when they are in. Start drops the old
// document's state and asks for what the new tree names; RequestSheet and RequestImage record an
// entry and raise the counters, then Load posts the work and ends in SheetArrived or ImageArrived,
// which lower them and call Finished. Callbacks may close the view or start another document, so
// code that goes on after one compares generation_ with the value it captured and asks the host
// whether it is gone. AuthorSheets and Find read what has come so far and ask for what is new.
constexpr int kMaxImportDepth = 8;

// The charset a style sheet is read in: its Content-Type's, its @charset
// rule's, else UTF-8 (a byte order mark wins over both, as decoding does).
std::string SheetCharset(std::string_view body, std::string_view contentType) {
  // A charset in the Content-Type ends the search, so the rule in the body is looked at only
  // without one.
  std::string charset = CharsetFromContentType(contentType);
  if (!charset.empty()) return charset;
  constexpr std::string_view kRule = "@charset \"";
  if (body.substr(0, kRule.size()) == kRule) {
    // The rule's prefix is 10 characters long. In a body starting @charset "gbk"; the closing
    // quote is found at 13, and the 3 characters from 10 are the name. Without a closing quote the
    // result is UTF-8.
    size_t end = body.find('"', kRule.size());
    if (end != std::string_view::npos) charset = CanonicalCharset(body.substr(kRule.size(), end - kRule.size()));
  }
  return charset.empty() ? std::string(kUtf8) : charset;
}

}  // namespace

struct Resources::Sheet {
  std::string url;
  // 0 for a linked sheet, 1 for what it or a <style> element imports, and so on; it is what stops
  // sheets that import each other.
  int depth = 0;
  bool done = false;
  bool ok = false;
  std::vector<std::function<void(bool)>> waiting;  // WhenSheetSettled's, until it is in
  StyleSheet sheet;
  std::vector<int> imports;  // sheet indices for sheet.imports (-1: not loaded)
};

// Held by unique_ptr so that its address survives growth of the map: Find hands out the address of
// decoded as the image's handle.
struct Resources::Image {
  ImageInfo::State state = ImageInfo::State::Loading;
  DecodedImage decoded;
  std::vector<std::function<void(bool)>> waiting;  // WhenImageSettled's, until it settles
};

Resources::Resources(ResourceHost& host) : host_(host) {}
// Defined here, where Sheet and Image are complete types, as the unique_ptr members need for
// deletion.
Resources::~Resources() = default;

void Resources::Start(const Node& document, const Url& documentUrl, const Url& base) {
  // Raised first, so that tasks already posted and results still to come no longer match and
  // return without touching the new document's entries.
  ++generation_;
  fetches_.clear();  // loads in flight stop
  sheets_.clear();
  linked_.clear();
  inline_.clear();
  images_.clear();
  // Reset by hand, because the dropped loads do not reach the code that counts them down.
  pending_ = pendingSheets_ = 0;
  whenLoaded_.clear();
  // Both URLs are set before anything is requested: Resolve uses base_ at once, and the posted
  // loads read documentUrl_ later.
  documentUrl_ = documentUrl;
  base_ = base;
  for (const StyleSource& source : StyleSourcesOf(document))
    if (source.isLink) linked_[source.element] = Linked{source.href, RequestSheet(Resolve(base_, source.href), 0)};
  ForEachNode(document, [&](const Node& node) {
    if (node.IsElement("img"))
      if (const std::string* src = node.Attribute("src"); src && !TrimAscii(*src).empty())
        RequestImage(Resolve(base_, *src));
    return true;
  });
}

void Resources::WhenLoaded(std::function<void()> done) {
  if (pending_ == 0) {
    done();
    return;
  }
  whenLoaded_.push_back(std::move(done));
}

// Dropping the fragment lets a.png#x and a.png#y share one entry in images_. An unusable reference
// gives an empty string.
std::string Resources::Resolve(const Url& base, std::string_view reference) const {
  Url url = ResolveUrl(base, TrimAscii(reference));
  return url.valid ? url.WithoutFragment() : std::string();
}

// Returns an index that stays valid until the next Start, as sheets_ only grows in between. Sheets
// are not shared by URL: two links to the same address load it twice.
int Resources::RequestSheet(const std::string& url, int depth) {
  int index = int(sheets_.size());
  auto sheet = std::make_unique<Sheet>();
  sheet->url = url;
  sheet->depth = depth;
  sheets_.push_back(std::move(sheet));
  ++pending_;
  ++pendingSheets_;
  Load(url, [this, index](bool ok, std::string body, std::string contentType) {
    SheetArrived(index, ok, body, contentType);
  });
  return index;
}

// One load per URL and document. A failed image keeps its entry too, so asking again does not
// retry it.
Resources::Image& Resources::RequestImage(const std::string& url) {
  auto found = images_.find(url);
  if (found != images_.end()) return *found->second;
  Image& image = *images_.emplace(url, std::make_unique<Image>()).first->second;
  ++pending_;
  Load(url, [this, url](bool ok, std::string body, std::string) { ImageArrived(url, ok, body); });
  return image;
}

// Fetches url from the message loop, as the document was: the load-url-begin
// callback first, then the network (or the file, or the URL's own data),
// then the load-url-end callback; done hears how it went.
void Resources::Load(const std::string& url, std::function<void(bool, std::string, std::string)> done) {
  // Captured now and compared in the posted task and after each call that can reach the program.
  const unsigned generation = generation_;
  host_.Post([this, generation, url, done = std::move(done)] {
    if (generation != generation_) return;
    Url target = ParseUrl(url);
    if (!target.valid) return done(false, {}, {});
    std::string bytes, type;
    // The bytes come out of the URL itself, so neither host callback is told of a data: URL.
    if (target.scheme == "data") {
      bool ok = DecodeDataUrl(url, &bytes, &type);
      return done(ok, std::move(bytes), std::move(type));
    }
    if (host_.TakeOverRequest(url)) {
      // The program took the request over: nothing arrives for the page.
      if (!host_.Gone() && generation == generation_) done(false, {}, {});
      return;
    }
    if (host_.Gone() || generation != generation_) return;
    if (target.scheme == "file") {
      if (documentUrl_.IsHttp()) return done(false, {}, {});  // a page from the web reads no local files
      FetchResult file = host_.ReadFile(target);
      // The body is passed by non-const reference: the program may change the bytes, and done gets
      // what it left.
      if (file.ok) host_.ResponseArrived(url, file.body);
      if (host_.Gone() || generation != generation_) return;
      return done(file.ok, std::move(file.body), {});
    }
    if (!target.IsHttp()) return done(false, {}, {});
    LoadRequest request;
    request.url = target;
    request.referrer = documentUrl_.IsHttp() ? documentUrl_.WithoutFragment() : std::string();
    // Start does not reset the serial, so a number is not reused for another document's fetch.
    const unsigned serial = nextFetch_++;
    fetches_[serial] = host_.Fetch(request, [this, generation, serial, url, done](FetchResult result) {
      if (generation != generation_) return;
      auto keep = std::move(fetches_[serial]);  // the fetch is over: it goes when this returns
      // Removed before done runs, since done may request more or start a new document, which both
      // change fetches_.
      fetches_.erase(serial);
      // An answer outside 200 to 299 counts as failed even when it has a body, such as the page
      // sent with a 404.
      bool ok = result.ok && result.status >= 200 && result.status < 300;
      if (ok) host_.ResponseArrived(url, result.body);
      if (host_.Gone() || generation != generation_) return;
      done(ok, std::move(result.body), std::move(result.contentType));
    });
  });
}

void Resources::SheetArrived(int index, bool ok, const std::string& body, const std::string& contentType) {
  Sheet& sheet = *sheets_[size_t(index)];
  if (ok) {
    sheet.sheet = ParseStyleSheet(DecodeWithCharset(body, SheetCharset(body, contentType)));
    Url here = ParseUrl(sheet.url);
    // Imports are requested before this sheet is counted down, so the count cannot touch 0 in
    // between: with one sheet pending and two imports it goes from 1 to 3, then to 2. A sheet at
    // depth 7 still loads its imports at depth 8; one at depth 8 stores -1 for each, which keeps
    // both lists parallel.
    for (const StyleImport& import : sheet.sheet.imports)
      sheet.imports.push_back(sheet.depth < kMaxImportDepth ? RequestSheet(Resolve(here, import.url), sheet.depth + 1)
                                                            : -1);
  }
  sheet.done = true;
  sheet.ok = ok;
  --pending_;
  --pendingSheets_;
  host_.ResourcesChanged(true);
  std::vector<std::function<void(bool)>> waiting;
  // Swapped into a local list, so callbacks that add waiters or drop the sheet do not disturb the
  // loop.
  waiting.swap(sheets_[size_t(index)]->waiting);
  const unsigned generation = generation_;
  for (auto& done : waiting) {
    if (host_.Gone() || generation != generation_) return;
    done(ok);
  }
  if (!host_.Gone() && generation == generation_) Finished();
}

void Resources::ImageArrived(const std::string& url, bool ok, const std::string& body) {
  auto found = images_.find(url);
  if (found == images_.end()) return;
  Image& image = *found->second;
  // DecodeImage runs only for a successful load; bytes it cannot decode leave the image Failed,
  // just as a failed load does.
  image.state = ok && DecodeImage(body, &image.decoded) ? ImageInfo::State::Ready : ImageInfo::State::Failed;
  --pending_;
  host_.ResourcesChanged(false);
  // Those waiting for the image hear of it before the document is loaded.
  std::vector<std::function<void(bool)>> waiting;
  waiting.swap(image.waiting);
  const bool ready = image.state == ImageInfo::State::Ready;
  const unsigned generation = generation_;
  for (auto& done : waiting) {
    if (host_.Gone() || generation != generation_) return;
    done(ready);
  }
  if (!host_.Gone() && generation == generation_) Finished();
}

void Resources::Finished() {
  if (pending_ > 0 || whenLoaded_.empty()) return;
  std::vector<std::function<void()>> done;
  // Emptying the member first makes each callback run once, and lets a callback register others
  // while the loop runs.
  done.swap(whenLoaded_);
  const unsigned generation = generation_;
  for (auto& callback : done) {
    if (host_.Gone() || generation != generation_) return;
    callback();
  }
}

// Walks the imports depth first and adds the sheet last, so its own rules override theirs: a sheet
// a importing b and c yields b, c, a. An index of -1 adds nothing.
void Resources::Append(int index, const MediaContext& media, std::vector<const StyleSheet*>* out, int depth) const {
  if (index < 0 || depth > kMaxImportDepth) return;
  const Sheet& sheet = *sheets_[size_t(index)];
  // Until a sheet is in, its list of imports is not filled either, so the whole branch is left
  // out. A failed sheet is done and adds an empty one.
  if (!sheet.done) return;
  for (size_t k = 0; k < sheet.imports.size(); ++k)
    if (MediaMatches(sheet.sheet.imports[k].media, media)) Append(sheet.imports[k], media, out, depth + 1);
  out->push_back(&sheet.sheet);
}

// The pointers put in out refer to sheets owned here. They end with the next Start, and a <style>
// whose text changed is parsed again into the same object.
void Resources::AuthorSheets(const Node& document, const MediaContext& media, std::vector<const StyleSheet*>* out) {
  out->clear();
  for (const StyleSource& source : StyleSourcesOf(document)) {
    if (!source.isLink) {
      InlineSheet& entry = inline_[source.element];
      std::string text = source.element->TextContent();
      // The parsed flag matters for an empty <style>, whose text equals the entry's initial empty
      // text. Unchanged text is not parsed again, so its imports are not requested twice.
      if (!entry.parsed || entry.text != text) {
        entry.text = std::move(text);
        entry.sheet = ParseStyleSheet(entry.text);
        entry.imports.clear();
        for (const StyleImport& import : entry.sheet.imports)
          entry.imports.push_back(RequestSheet(Resolve(base_, import.url), 1));
        entry.parsed = true;
      }
      // Tested after parsing, so imports are loaded even while the element's media does not match.
      if (!MediaMatches(source.media, media)) continue;
      for (size_t k = 0; k < entry.imports.size(); ++k)
        if (MediaMatches(entry.sheet.imports[k].media, media)) Append(entry.imports[k], media, out, 1);
      out->push_back(&entry.sheet);
      continue;
    }
    auto found = linked_.find(source.element);
    if (found == linked_.end() || found->second.href != source.href) {
      // A link the document gained after it was shown (or one that changed).
      linked_[source.element] = Linked{source.href, RequestSheet(Resolve(base_, source.href), 0)};
      continue;
    }
    if (MediaMatches(source.media, media)) Append(found->second.sheet, media, out, 0);
  }
}

ImageInfo Resources::Find(const Node& element) {
  const std::string* src = element.Attribute("src");
  if (!src || TrimAscii(*src).empty()) return ImageInfo{};
  std::string url = Resolve(base_, *src);
  if (url.empty()) return ImageInfo{ImageInfo::State::Failed};
  const Image& image = RequestImage(url);
  ImageInfo info;
  info.state = image.state;
  if (image.state == ImageInfo::State::Ready) {
    info.width = image.decoded.width;
    info.height = image.decoded.height;
    // Valid as long as the image's entry, that is until the next Start clears images_.
    info.handle = reinterpret_cast<uintptr_t>(&image.decoded);
  }
  return info;
}

void Resources::WhenSheetSettled(const Node& link, std::function<void(bool)> done) {
  auto found = linked_.find(&link);
  const std::string* href = link.Attribute("href");
  if (href && (found == linked_.end() || found->second.href != *href))
    found = linked_.insert_or_assign(&link, Linked{*href, RequestSheet(Resolve(base_, *href), 0)}).first;
  bool ok = false;
  if (found != linked_.end()) {
    Sheet& sheet = *sheets_[size_t(found->second.sheet)];
    if (!sheet.done) {
      // Stored in the sheet itself, so a new document drops the callback along with it.
      sheet.waiting.push_back(std::move(done));
      return;
    }
    ok = sheet.ok;
  }
  const unsigned generation = generation_;
  // Posted even though the outcome is known, so done does not run inside the caller. A link with
  // no href that was never requested reports false this way.
  host_.Post([this, generation, ok, done = std::move(done)] {
    if (generation == generation_) done(ok);
  });
}

void Resources::WhenImageSettled(const Node& element, std::function<void(bool)> done) {
  const std::string* src = element.Attribute("src");
  std::string url = src && !TrimAscii(*src).empty() ? Resolve(base_, *src) : std::string();
  bool ok = false;
  // An absent, blank or unresolvable src skips the request and is reported as false through the
  // post below.
  if (!url.empty()) {
    Image& image = RequestImage(url);
    if (image.state == ImageInfo::State::Loading) {
      image.waiting.push_back(std::move(done));
      return;
    }
    ok = image.state == ImageInfo::State::Ready;
  }
  const unsigned generation = generation_;
  host_.Post([this, generation, ok, done = std::move(done)] {
    if (generation == generation_) done(ok);
  });
}

}  // namespace standin
