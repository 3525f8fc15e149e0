// location and history as scripts see them: the document's URL in parts,
// navigations from it (to another document, or to a fragment of this one),
// back and forward, and the entries of this document that pushState makes.
#include "core/url.h"
#include "platform/script/event_object.h"
#include "platform/script/node_object.h"
#include "platform/script/objects.h"
#include "platform/script/script_context.h"
#include "platform/text.h"

namespace standin {
namespace {

// Gives scripts the page's URL in parts, turns writes to those parts into navigations, and lets
// scripts move through history or add to it. No URL is stored here: reads ask the context for its
// current page, and get a default Url when there is none. A write to a part goes through SetPart,
// which builds a whole URL with WithPart and hands it to NavigateTo, the path that href, assign
// and replace also take. The history calls go to the context's host instead, pushState and
// replaceState by way of ChangeState, which checks state and URL first.
Url CurrentUrl(ScriptContext& context) {
  Page* page = context.page();
  return page ? page->url() : Url{};
}

// The URL with one part changed, as location.hash = ... does it.
enum class Part { Protocol, Host, Hostname, Port, Pathname, Search, Hash };

// Works on a copy of the URL. For host, port and path, the new text is parsed inside a scratch URL
// and only the wanted fields are copied back, so text that does not parse gives the current URL
// unchanged.
std::string WithPart(const Url& url, Part part, std::string value) {
  Url changed = url;
  switch (part) {
    case Part::Protocol: {
      // Scripts may write "https:" or "https"; both end up without the colon, because the
      // remainder taken from the old URL starts with its own. With scheme "http" the first four
      // characters are cut and "://" onwards is kept.
      if (!value.empty() && value.back() == ':') value.pop_back();
      return value + url.Serialize().substr(url.scheme.size());
    }
    case Part::Host:
    case Part::Hostname: {
      // A new hostname is parsed together with the current port, so "h" on port 8080 becomes
      // "h:8080". A new host brings its own port or none.
      std::string authority = part == Part::Hostname && url.port >= 0 ? value + ":" + std::to_string(url.port) : value;
      Url parsed = ParseUrl(url.scheme + "://" + authority + "/");
      if (!parsed.valid) return url.Serialize();
      changed.host = parsed.host;
      changed.hasHost = true;
      // Hostname leaves the port as copied from the current URL; only host replaces it, even when
      // the new text names no port.
      if (part == Part::Host) changed.port = parsed.port;
      return changed.Serialize();
    }
    case Part::Port: {
      // An empty value drops the port from the scratch URL, so the result has whatever port the
      // parser reports for none given.
      Url parsed = ParseUrl(url.scheme + "://" + url.host + (value.empty() ? "" : ":" + value) + "/");
      if (!parsed.valid) return url.Serialize();
      changed.port = parsed.port;
      return changed.Serialize();
    }
    case Part::Pathname: {
      // A path without a leading slash gets one, so "b" is resolved as "/b" from the root and not
      // beside the current document.
      Url parsed = ResolveUrl(url, value.empty() || value.front() != '/' ? "/" + value : value);
      if (!parsed.valid) return url.Serialize();
      changed.path = parsed.path;
      return changed.Serialize();
    }
    case Part::Search:
      // One leading "?" is optional, and an empty remainder removes the query altogether. The
      // fragment stays, as it was copied with the rest.
      if (!value.empty() && value.front() == '?') value.erase(0, 1);
      changed.hasQuery = !value.empty();
      changed.query = value;
      // Parsed again, so that what needs it is percent-encoded.
      if (Url parsed = ParseUrl(changed.Serialize()); parsed.valid) return parsed.Serialize();
      return changed.Serialize();
    case Part::Hash:
      if (!value.empty() && value.front() == '#') value.erase(0, 1);
      // The "#" is added even for an empty value, so that clearing the hash still gives NavigateTo
      // a URL with a fragment mark.
      return url.WithoutFragment() + "#" + value;
  }
  return url.Serialize();
}

class LocationObject : public TableObject<LocationObject> {
 public:
  using TableObject::TableObject;
  static std::span<const TableEntry<LocationObject>> Table();

 protected:
  std::string Text() override { return CurrentUrl(*context_).Serialize(); }
};

// The part is a template argument because the table holds plain function pointers, whose lambdas
// cannot capture it. The URL is read at the moment of the write, so the other parts are current.
template <Part kPart>
void SetPart(ScriptContext& context, const VARIANT& value) {
  NavigateTo(context, WithPart(CurrentUrl(context), kPart, VariantText(value)), false);
}

// A member's index is its position here, which is how TableObject finds the entry again. An entry
// without put, such as origin, ignores writes.
std::span<const TableEntry<LocationObject>> LocationObject::Table() {
  using Entry = TableEntry<LocationObject>;
  // Static, so the lambdas in the table can call it without a capture and still convert to
  // function pointers.
  static constexpr auto url = [](LocationObject& l) { return CurrentUrl(*l.context_); };
  static constexpr Entry kTable[] = {
      {.name = L"href",
       .get = [](LocationObject& l) { return TextVariant(url(l).Serialize()); },
       .put = [](LocationObject& l, const VARIANT& value) { NavigateTo(*l.context_, VariantText(value), false); }},
      {.name = L"protocol",
       .get = [](LocationObject& l) { return TextVariant(url(l).scheme + ":"); },
       .put = [](LocationObject& l, const VARIANT& value) { SetPart<Part::Protocol>(*l.context_, value); }},
      {.name = L"host",
       .get =
           [](LocationObject& l) {
             // A negative port means none is set: port 8080 gives "h:8080", port -1 gives just
             // "h".
             Url u = url(l);
             return TextVariant(u.host + (u.port >= 0 ? ":" + std::to_string(u.port) : std::string()));
           },
       .put = [](LocationObject& l, const VARIANT& value) { SetPart<Part::Host>(*l.context_, value); }},
      {.name = L"hostname",
       .get = [](LocationObject& l) { return TextVariant(url(l).host); },
       .put = [](LocationObject& l, const VARIANT& value) { SetPart<Part::Hostname>(*l.context_, value); }},
      {.name = L"port",
       .get = [](LocationObject& l) { return TextVariant(url(l).port >= 0 ? std::to_string(url(l).port) : std::string()); },
       .put = [](LocationObject& l, const VARIANT& value) { SetPart<Part::Port>(*l.context_, value); }},
      {.name = L"pathname",
       .get = [](LocationObject& l) { return TextVariant(url(l).path); },
       .put = [](LocationObject& l, const VARIANT& value) { SetPart<Part::Pathname>(*l.context_, value); }},
      {.name = L"search",
       .get =
           [](LocationObject& l) {
             // A URL that ends in a bare "?" reads as an empty string, the same as one with no
             // query.
             Url u = url(l);
             return TextVariant(u.hasQuery && !u.query.empty() ? "?" + u.query : std::string());
           },
       .put = [](LocationObject& l, const VARIANT& value) { SetPart<Part::Search>(*l.context_, value); }},
      {.name = L"hash",
       .get =
           [](LocationObject& l) {
             Url u = url(l);
             return TextVariant(u.hasFragment && !u.fragment.empty() ? "#" + u.fragment : std::string());
           },
       .put = [](LocationObject& l, const VARIANT& value) { SetPart<Part::Hash>(*l.context_, value); }},
      {.name = L"origin", .get = [](LocationObject& l) { return TextVariant(url(l).Origin()); }},
      {.name = L"assign",
       .call =
           [](LocationObject& l, const Args& args, Variant&, EXCEPINFO*) {
             NavigateTo(*l.context_, args.Text(0), false);
             return S_OK;
           }},
      {.name = L"replace",
       .call =
           [](LocationObject& l, const Args& args, Variant&, EXCEPINFO*) {
             // Differs from assign only in the flag, which travels through NavigateTo to the host.
             NavigateTo(*l.context_, args.Text(0), true);
             return S_OK;
           }},
      {.name = L"reload",
       .call =
           [](LocationObject& l, const Args&, Variant&, EXCEPINFO*) {
             if (DocumentHost* host = l.context_->host()) host->Reload();
             return S_OK;
           }},
      {.name = L"toString",
       .call =
           [](LocationObject& l, const Args&, Variant& result, EXCEPINFO*) {
             result = TextVariant(url(l).Serialize());
             return S_OK;
           }},
  };
  return kTable;
}

// ---- history --------------------------------------------------------------------

// pushState and replaceState: the state as JSON, the URL of this origin.
HRESULT ChangeState(ScriptContext& context, const Args& args, bool replace, EXCEPINFO* exception) {
  // With no host or page the call succeeds and does nothing, so a script sees no error. Every
  // check below comes before PushState, so a call that throws leaves the history as it was.
  DocumentHost* host = context.host();
  Page* page = context.page();
  if (!host || !page) return S_OK;
  std::string state;
  // A missing or undefined state leaves the string empty, while null is a value like others and is
  // stored as its JSON text.
  if (args[0] && args[0]->vt != VT_EMPTY) {
    Variant json;
    const Variant value(*args[0]);
    // Fails for values JSON.stringify throws on, such as an object that refers to itself.
    if (!context.CallBuiltIn(L"JSON", L"stringify", std::span(&value, 1), json.Out()))
      return ThrowDomError(exception, "DataCloneError", "The state cannot be stored.");
    state = VariantText(json.v);
  }
  // Stays the page's own URL when the third argument is missing, undefined or null; the second
  // argument is not read.
  Url target = page->url();
  if (args.size() > 2 && args[2]->vt != VT_EMPTY && args[2]->vt != VT_NULL) {
    target = ResolveUrl(page->baseUrl(), args.Text(2));
    // Opaque origins all read "null" and would compare equal as text, so for them the URL may
    // differ from the page's in the fragment alone.
    if (!target.valid || target.Origin() != page->url().Origin() ||
        (target.Origin() == "null" && target.WithoutFragment() != page->url().WithoutFragment()))
      return ThrowDomError(exception, "SecurityError", "The URL is not of this document's origin.");
  }
  host->PushState(target, std::move(state), replace);
  return S_OK;
}

class HistoryObject : public TableObject<HistoryObject> {
 public:
  using TableObject::TableObject;
  static std::span<const TableEntry<HistoryObject>> Table() {
    using Entry = TableEntry<HistoryObject>;
    // An offset of 0 reloads, and since go() without an argument reads as 0, it reloads too. Back
    // and forward are offsets -1 and 1.
    static constexpr auto go = [](HistoryObject& h, int offset) {
      if (DocumentHost* host = h.context_->host()) offset == 0 ? host->Reload() : host->GoInHistory(offset);
      return S_OK;
    };
    // No entry has a put, so writes to length, state or scrollRestoration are ignored without an
    // error.
    static constexpr Entry kTable[] = {
        {.name = L"length",
         .get = [](HistoryObject& h) { return IntVariant(h.context_->host() ? static_cast<int>(h.context_->host()->HistoryLength()) : 0); }},
        {.name = L"state", .get = [](HistoryObject& h) { return h.context_->HistoryStateValue(); }},
        {.name = L"scrollRestoration", .get = [](HistoryObject&) { return TextVariant("auto"); }},
        {.name = L"back", .call = [](HistoryObject& h, const Args&, Variant&, EXCEPINFO*) { return go(h, -1); }},
        {.name = L"forward", .call = [](HistoryObject& h, const Args&, Variant&, EXCEPINFO*) { return go(h, 1); }},
        {.name = L"go", .call = [](HistoryObject& h, const Args& args, Variant&, EXCEPINFO*) { return go(h, args.Int(0, 0)); }},
        {.name = L"pushState",
         .call = [](HistoryObject& h, const Args& args, Variant&, EXCEPINFO* exception) {
           return ChangeState(*h.context_, args, false, exception);
         }},
        {.name = L"replaceState",
         .call = [](HistoryObject& h, const Args& args, Variant&, EXCEPINFO* exception) {
           return ChangeState(*h.context_, args, true, exception);
         }},
    };
    return kTable;
  }
};

}  // namespace

// The order of the tests matters: an address must resolve before its scheme is looked at, script
// URLs are run by the context and must not reach the host, and only then is a fragment move told
// from a load.
void NavigateTo(ScriptContext& context, const std::string& href, bool replace) {
  DocumentHost* host = context.host();
  Page* page = context.page();
  if (!host || !page) return;
  Url target = ResolveUrl(page->baseUrl(), href);
  if (!target.valid) {
    // The script gets no exception for a bad address; the console message is the only sign of it.
    context.Console(WKE_CONSOLE_ERROR, "The address is not valid: " + href);
    return;
  }
  if (target.scheme == "javascript") {
    context.RunJavascriptUrl(target);
    return;
  }
  // Only the fragment differs: a navigation within this document.
  if (target.hasFragment && target.WithoutFragment() == page->url().WithoutFragment()) {
    // Going from "p#a" to "p#b" ends here. A target without a fragment does not, even if it is the
    // page's own URL, and is loaded again.
    host->NavigateToFragment(target, replace);
    return;
  }
  LoadRequest request;
  request.url = target;
  request.replace = replace;
  request.fromHttpPage = page->url().IsHttp();
  // The referrer leaves out the fragment, and is empty when the page itself did not come over
  // HTTP.
  request.referrer = page->url().IsHttp() ? page->url().WithoutFragment() : std::string();
  host->Navigate(std::move(request));
}

// The two classes stay private to this file; callers hold them as HostObject.
Com<HostObject> MakeLocationObject(ScriptContext* context) { return MakeCounted<LocationObject>(context); }
Com<HostObject> MakeHistoryObject(ScriptContext* context) { return MakeCounted<HistoryObject>(context); }

}  // namespace standin
