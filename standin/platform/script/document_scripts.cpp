// The scripts of a document: the parser's <script> elements in order (an
// external one holds the ones after it until it has come), the readiness of
// the document, scripts that scripts insert, document.write, and the
// requests of the page through the loader's callbacks.
#include <algorithm>

#include "core/ascii.h"
#include "core/charset.h"
#include "core/html_parser.h"
#include "platform/engine.h"
#include "platform/script/node_object.h"
#include "platform/script/script_context.h"
#include "platform/text.h"

namespace standin {
namespace {

bool IsScriptType(const Node& script) {
  const std::string* type = script.Attribute("type");
  if (!type) {
    const std::string* language = script.Attribute("language");
    if (!language || language->empty()) return true;
    std::string kind = AsciiLower(TrimAscii(*language));
    return kind == "javascript" || kind == "jscript" || kind.rfind("javascript1.", 0) == 0;
  }
  std::string kind = AsciiLower(TrimAscii(*type));
  return kind.empty() || kind == "text/javascript" || kind == "application/javascript" || kind == "text/jscript" ||
         kind == "application/x-javascript" || kind == "text/ecmascript" || kind == "application/ecmascript";
}

// A result that comes from the message loop, as every fetch's does.
class PostedResult : public PendingFetch {
 public:
  PostedResult(FetchResult result, std::function<void(FetchResult)> done) {
    PostTask([alive = std::weak_ptr<const bool>(alive_), result = std::move(result), done = std::move(done)]() mutable {
      if (!alive.expired()) done(std::move(result));
    });
  }

 private:
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

// How soon an image's or a sheet's event is tried again while a script runs.
constexpr UINT kSettledRetryMs = 10;

FetchResult Failed(std::string why) {
  FetchResult result;
  result.error = std::move(why);
  return result;
}

}  // namespace

// ---- Requests through the loader ----------------------------------------------

std::unique_ptr<PendingFetch> ScriptContext::Request(const LoadRequest& request, std::function<void(FetchResult)> done) {
  const std::string url = request.url.Serialize();
  if (!host_ || host_->TakeOverRequest(url))
    return std::make_unique<PostedResult>(Failed("The request was taken over."), std::move(done));
  if (!host_) return std::make_unique<PostedResult>(Failed("The page has gone."), std::move(done));
  return host_->Fetch(request, [this, done = std::move(done)](FetchResult result) {
    if (!host_) return;
    std::string final = result.finalUrl;
    if (result.ok && host_->TakeOverResponse(final)) result = Failed("The response was taken over.");
    if (result.ok && host_) host_->ResponseArrived(final, result.body);
    if (host_) done(std::move(result));
  });
}

FetchResult ScriptContext::RequestNow(const LoadRequest& request) {
  if (!host_ || host_->TakeOverRequest(request.url.Serialize())) return Failed("The request was taken over.");
  if (!host_) return Failed("The page has gone.");
  FetchResult result = host_->FetchNow(request);
  if (!host_) return Failed("The page has gone.");
  if (result.ok && host_->TakeOverResponse(result.finalUrl)) return Failed("The response was taken over.");
  if (result.ok && host_) host_->ResponseArrived(result.finalUrl, result.body);
  return result;
}

// ---- The parser's scripts -----------------------------------------------------

void ScriptContext::SetReadyState(ReadyState state) {
  if (readyState_ == state || !host_) return;
  readyState_ = state;
  FireSimple(documentObject_.get(), "readystatechange");
}

void ScriptContext::RunScripts(std::function<void()> done) {
  // The scripts as the parser left them: what they do to the tree does not
  // change which of them run.
  scripts_.clear();
  ForEachNode(*document(), [&](Node& node) {
    if (node.IsElement("img")) LoadImage(node);
    if (node.IsElement("link")) LoadSheet(node);
    if (!node.IsElement("script")) return true;
    startedScripts_.insert(&node);
    if (!IsScriptType(node)) return true;
    if (const std::string* src = node.Attribute("src"))
      scripts_.push_back({&node, "", ResolveUrl(page_->baseUrl(), *src), true});
    else
      scripts_.push_back({&node, node.TextContent(), Url{}, false});
    return true;
  });
  nextScript_ = 0;
  afterScripts_ = std::move(done);
  ContinueScripts();
}

void ScriptContext::ContinueScripts() {
  Com<ScriptContext> keep(this);
  while (host_ && nextScript_ < scripts_.size()) {
    Script& script = scripts_[nextScript_];
    if (script.waiting) {
      FetchScript(script);
      if (script.waiting) return;  // ScriptFetched goes on
    }
    Script running = std::move(script);
    ++nextScript_;
    RunScript(running.element, running.text, running.source.valid ? running.source.Serialize() : std::string());
  }
  if (!host_) return;
  scripts_.clear();
  // The document is parsed and its scripts have run.
  SetReadyState(ReadyState::Interactive);
  if (host_) FireSimple(documentObject_.get(), "DOMContentLoaded", true);
  if (!host_) return;
  std::function<void()> done = std::move(afterScripts_);
  afterScripts_ = nullptr;
  if (done) done();
}

void ScriptContext::RunScript(Node* element, const std::string& text, const std::string& source) {
  Node* outerScript = std::exchange(currentScript_, element);
  Node* outerWrite = std::exchange(writeAfter_, element);
  std::string outerSource = std::exchange(currentSource_, source);
  Run(Wide(text), CodeKind::Program);
  currentScript_ = outerScript;
  writeAfter_ = outerWrite;
  currentSource_ = std::move(outerSource);
}

bool ScriptContext::ScriptText(const FetchResult& result, const Url& source, std::string* text) {
  if (result.ok && result.status >= 200 && result.status < 300) {
    *text = DecodeWithCharset(result.body, DetectCharset(result.body, result.contentType));
    return true;
  }
  Console(WKE_CONSOLE_ERROR, "The script could not be loaded: " + (source.valid ? source.Serialize() : "(no address)"));
  return false;
}

// Starts loading an external script; a local one (or one that cannot be
// loaded) is done at once.
void ScriptContext::FetchScript(Script& script) {
  const Url& source = script.source;
  const bool fromHttpPage = page_->url().IsHttp();
  if (source.IsHttp()) {
    LoadRequest request;
    request.url = source;
    request.referrer = fromHttpPage ? page_->url().WithoutFragment() : std::string();
    // The fetch is this context's: closing the context cancels it.
    scriptFetch_ = Request(request, [this](FetchResult result) { ScriptFetched(std::move(result)); });
    return;
  }
  script.waiting = false;
  if (source.scheme == "file" && !fromHttpPage) {
    FetchResult file = host_->ReadFile(source);
    if (file.ok) {
      script.text = DecodeWithCharset(file.body, DetectCharset(file.body, ""));
      return;
    }
  }
  Console(WKE_CONSOLE_ERROR, "The script could not be loaded: " + (source.valid ? source.Serialize() : "(no address)"));
}

void ScriptContext::ScriptFetched(FetchResult result) {
  if (nextScript_ >= scripts_.size() || !scripts_[nextScript_].waiting) return;
  Script& script = scripts_[nextScript_];
  script.waiting = false;
  if (!ScriptText(result, script.source, &script.text)) script.text.clear();
  ContinueScripts();
}

// ---- Scripts that scripts insert ----------------------------------------------

void ScriptContext::ScriptInserted(Node& script) {
  if (startedScripts_.count(&script) || !IsScriptType(script)) return;
  if (const std::string* src = script.Attribute("src")) {
    startedScripts_.insert(&script);
    FetchInsertedScript(script, ResolveUrl(page_->baseUrl(), *src));
    return;
  }
  std::string text = script.TextContent();
  if (text.empty()) return;  // it runs once it gets text and goes in again
  startedScripts_.insert(&script);
  RunScript(&script, text, "");
}

// An inserted external script runs when it has come, then its element hears
// load (or error when it could not be loaded).
void ScriptContext::FetchInsertedScript(Node& script, const Url& source) {
  unsigned ticket = nextFetch_++;
  Com<NodeObject> element = Wrap(&script);
  auto arrived = [this, ticket, element, source](FetchResult result) {
    Com<ScriptContext> keep(this);
    insertedFetches_.erase(ticket);
    Node* node = element->node();
    if (!host_ || !node) return;
    std::string text;
    if (ScriptText(result, source, &text)) {
      RunScript(node, text, source.Serialize());
      if (host_) FireSimple(element.get(), "load");
    } else {
      FireSimple(element.get(), "error");
    }
  };
  if (source.IsHttp()) {
    LoadRequest request;
    request.url = source;
    request.referrer = page_->url().IsHttp() ? page_->url().WithoutFragment() : std::string();
    insertedFetches_[ticket] = Request(request, std::move(arrived));
  } else if (source.scheme == "file" && !page_->url().IsHttp()) {
    FetchResult file = host_->ReadFile(source);
    if (file.ok) file.status = 200;  // a file has no status: one that was read counts as found
    insertedFetches_[ticket] = std::make_unique<PostedResult>(std::move(file), std::move(arrived));
  } else {
    insertedFetches_[ticket] = std::make_unique<PostedResult>(Failed("The script address cannot be loaded."), std::move(arrived));
  }
}

void ScriptContext::MarkupParsed(Node& root) {
  ForEachNode(root, [&](Node& node) {
    if (node.IsElement("script")) startedScripts_.insert(&node);
    if (node.IsElement("img")) LoadImage(node);
    if (node.IsElement("link")) LoadSheet(node);
    return true;
  });
}

// ---- Images ----------------------------------------------------------------------

void ScriptContext::LoadImage(Node& image) {
  Resources* resources = host_ ? page_->resources() : nullptr;
  if (!resources) return;
  Com<NodeObject> wrapper = Wrap(&image);
  if (!image.Attribute("src")) {
    wrapper->resourceLoad = 0;
    return;
  }
  const unsigned serial = wrapper->resourceLoad = ++nextResourceLoad_;
  resources->WhenImageSettled(image, [this, wrapper, serial](bool ok) { ResourceSettled(wrapper, serial, ok); });
}

void ScriptContext::LoadSheet(Node& link) {
  Resources* resources = host_ ? page_->resources() : nullptr;
  const std::string* rel = link.Attribute("rel");
  if (!resources || !rel || !link.Attribute("href")) return;
  // A sheet preloaded (rel=preload as=style) comes the same way: pages make
  // it their sheet from its onload.
  const std::vector<std::string> words = SplitAsciiWhitespace(AsciiLower(*rel));
  const std::string* as = link.Attribute("as");
  const bool preload = std::find(words.begin(), words.end(), "preload") != words.end() && as &&
                       EqualsIgnoringAsciiCase(TrimAscii(*as), "style");
  if (!preload && std::find(words.begin(), words.end(), "stylesheet") == words.end()) return;
  Com<NodeObject> wrapper = Wrap(&link);
  const unsigned serial = wrapper->resourceLoad = ++nextResourceLoad_;
  resources->WhenSheetSettled(link, [this, wrapper, serial](bool ok) { ResourceSettled(wrapper, serial, ok); });
}

void ScriptContext::ResourceSettled(const Com<NodeObject>& element, unsigned serial, bool ok) {
  if (!host_ || element->resourceLoad != serial || !element->node()) return;
  if (AnyRunning()) {
    // Reported once the running script has returned.
    StartTimer(kSettledRetryMs,
               [keep = Com<ScriptContext>(this), element, serial, ok] { keep->ResourceSettled(element, serial, ok); });
    return;
  }
  element->resourceLoad = 0;
  FireSimple(element.get(), ok ? "load" : "error");
}

void ScriptContext::SubtreeCloned(const Node& original, Node& copy) {
  std::vector<const Node*> originals;
  std::vector<Node*> copies;
  ForEachNode(original, [&](const Node& node) {
    originals.push_back(&node);
    return true;
  });
  ForEachNode(copy, [&](Node& node) {
    copies.push_back(&node);
    return true;
  });
  for (size_t i = 0; i < originals.size() && i < copies.size(); ++i)
    if (startedScripts_.count(originals[i])) startedScripts_.insert(copies[i]);
  for (Node* node : copies)
    if (node->IsElement("img")) LoadImage(*node);
}

// ---- document.write --------------------------------------------------------------

void ScriptContext::DocumentWrite(const std::string& html) {
  if (!host_) return;
  if (readyState_ != ReadyState::Loading) {
    // The document is complete: what is written becomes the body's content.
    Node* body = FirstElement("body");
    if (!body) return;
    std::vector<std::unique_ptr<Node>> nodes = ParseHtmlFragment(html, *body);
    for (auto& node : nodes) MarkupParsed(*node);
    ReplaceChildren(*this, *body, std::move(nodes));
    return;
  }
  if (!writeAfter_ || !writeAfter_->parent) {
    Console(WKE_CONSOLE_WARNING, "A call to document.write() outside the document's own scripts was ignored.");
    return;
  }
  Node* parent = writeAfter_->parent;
  std::vector<std::unique_ptr<Node>> nodes = ParseHtmlFragment(html, *parent);
  // The written scripts run after the one writing, before the parser's next.
  std::vector<Script> written;
  for (auto& node : nodes) {
    ForEachNode(*node, [&](Node& each) {
      if (!each.IsElement("script")) return true;
      startedScripts_.insert(&each);
      if (!IsScriptType(each)) return true;
      if (const std::string* src = each.Attribute("src"))
        written.push_back({&each, "", ResolveUrl(page_->baseUrl(), *src), true});
      else
        written.push_back({&each, each.TextContent(), Url{}, false});
      return true;
    });
    const auto& siblings = parent->children;
    auto at = std::find_if(siblings.begin(), siblings.end(), [&](const std::unique_ptr<Node>& entry) { return entry.get() == writeAfter_; });
    Node* before = at == siblings.end() || at + 1 == siblings.end() ? nullptr : (at + 1)->get();
    writeAfter_ = parent->InsertBefore(std::move(node), before);
  }
  scripts_.insert(scripts_.begin() + static_cast<long>(std::min(nextScript_, scripts_.size())), written.begin(), written.end());
  TreeChanged();
  DocumentChanged();
}

void ScriptContext::RunJavascriptUrl(const Url& url) {
  if (!host_) return;
  std::string serialized = url.Serialize();
  std::string code = PercentDecode(std::string_view(serialized).substr(url.scheme.size() + 1));
  Run(Wide(code), CodeKind::Program);
}

Variant ScriptContext::HistoryStateValue() {
  const std::string* state = host_ ? host_->HistoryState() : nullptr;
  if (!state) return NullVariant();
  Variant value;
  const Variant text = TextVariant(*state);
  if (!CallBuiltIn(L"JSON", L"parse", std::span(&text, 1), value.Out())) return NullVariant();
  return value;
}

// ---- The window's posted events ----------------------------------------------------

void ScriptContext::PageScrolled() {
  if (scrollPosted_ || !host_) return;
  scrollPosted_ = true;
  PostTask([keep = Com<ScriptContext>(this)] {
    keep->scrollPosted_ = false;
    if (keep->host_) keep->FireSimple(keep->documentObject_.get(), "scroll", true);
  });
}

void ScriptContext::BoxScrolled(Node& element) {
  Com<NodeObject> wrapper = Wrap(&element);
  if (!wrapper || std::any_of(scrolledBoxes_.begin(), scrolledBoxes_.end(),
                              [&](const Com<NodeObject>& box) { return box.get() == wrapper.get(); }))
    return;
  scrolledBoxes_.push_back(wrapper);
  if (scrolledBoxes_.size() > 1) return;  // the task is on its way
  PostTask([keep = Com<ScriptContext>(this)] {
    std::vector<Com<NodeObject>> boxes = std::move(keep->scrolledBoxes_);
    keep->scrolledBoxes_.clear();
    for (const Com<NodeObject>& box : boxes)
      if (keep->host_ && box->node()) keep->FireSimple(box.get(), "scroll");
  });
}

void ScriptContext::ViewResized() {
  if (resizePosted_ || !host_) return;
  resizePosted_ = true;
  PostTask([keep = Com<ScriptContext>(this)] {
    keep->resizePosted_ = false;
    if (keep->host_) keep->FireSimple(keep->window_.get(), "resize");
  });
}

}  // namespace standin
