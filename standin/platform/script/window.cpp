// The window as scripts see it (its members, and the page's globals as its
// own), what the prelude gets from the host (the constructors), and the
// small objects of window: navigator, screen, console, performance.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#include "core/ascii.h"
#include "core/form_controls.h"
#include "platform/cookie_store.h"
#include "platform/script/event_object.h"
#include "platform/script/event_types.h"
#include "platform/script/node_object.h"
#include "platform/script/objects.h"
#include "platform/script/script_context.h"
#include "platform/text.h"

namespace standin {
namespace {

// Answers the names scripts use on the window and its helper objects from constant tables, whose
// entries reach the page, the host and the timers through the ScriptContext that each object
// holds. A window name its table lacks goes to FindOther, which hands out an id for a frame or a
// script global, and InvokeOther later turns that id back into the frame or global. The window
// makes its child objects on first use and keeps them. The prelude's object builds events,
// elements and requests for scripts that call new. Page and host can be null, so many entries
// check them and fall back to a plain value.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// btoa: text whose every unit is a byte (else InvalidCharacterError) as base64.
HRESULT Base64Encode(const std::wstring& text, Variant& result, EXCEPINFO* exception) {
  // The whole text is narrowed first, so a unit above 0xFF ends the call with the error before any
  // output exists.
  std::string bytes;
  for (wchar_t unit : text) {
    if (unit > 0xFF) return ThrowDomError(exception, "InvalidCharacterError", "The string to be encoded contains characters outside of the Latin1 range.");
    bytes += static_cast<char>(unit);
  }
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Three bytes fill 24 bits, read back as four groups of 6. The cast to unsigned char matters:
    // a signed char of 0x80 or more would spread ones over the upper bits. For "M" (77) the chunk
    // is 77 << 16, and its top groups are 19 and 16, so "TQ".
    uint32_t chunk = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) chunk |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) chunk |= static_cast<unsigned char>(bytes[i + 2]);
    out += kBase64[chunk >> 18 & 63];
    out += kBase64[chunk >> 12 & 63];
    // A group with no input byte behind it becomes '='. One byte left over gives two digits and
    // "==", two give three digits and one "=", so "M" ends as "TQ==".
    out += i + 1 < bytes.size() ? kBase64[chunk >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kBase64[chunk & 63] : '=';
  }
  result = TextVariant(out);
  return S_OK;
}

// atob: base64 (white space allowed, padding optional) as text of byte units.
HRESULT Base64Decode(const std::string& text, Variant& result, EXCEPINFO* exception) {
  std::string digits;
  for (char c : text)
    if (!IsAsciiSpace(c)) digits += c;
  // Padding goes in two steps. "TQ==" has 4 digits and loses one '=', which leaves 3, and the next
  // line then takes the second, leaving "TQ". An '=' that stays behind is not in the alphabet and
  // fails in the loop below.
  if (digits.size() % 4 == 0 && !digits.empty() && digits.back() == '=') digits.pop_back();
  if (digits.size() % 4 == 3 && !digits.empty() && digits.back() == '=') digits.pop_back();
  // A remainder of 1 cannot be decoded: a single digit carries 6 bits, too few for a byte.
  // Remainders of 2 and 3 give one and two bytes.
  bool valid = digits.size() % 4 != 1;
  std::wstring out;
  uint32_t chunk = 0;
  int bits = 0;
  for (char c : digits) {
    // strchr also finds the terminating null of the alphabet, so a null character in the input
    // would pass as a digit with value 64. The test of c keeps it out.
    const char* at = c ? std::strchr(kBase64, c) : nullptr;
    if (!at) {
      valid = false;
      break;
    }
    // Bits gather at the low end, and a byte is taken as soon as 8 are there. For "TQ" the chunk
    // is 19 << 6 | 16 = 1232 with 12 bits; shifted right by the 4 left over it gives 77, "M".
    // Those last 4 bits are dropped. On long input old bits fall off the top of the unsigned
    // chunk, which does no harm because they were already written out.
    chunk = chunk << 6 | static_cast<uint32_t>(at - kBase64);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<wchar_t>(chunk >> bits & 0xFF);
    }
  }
  // The error is raised after the loop, so a bad length and a bad character end in the same
  // exception and result stays untouched.
  if (!valid) return ThrowDomError(exception, "InvalidCharacterError", "The string to be decoded is not correctly encoded.");
  // The BSTR is made from the wide string with its length, so decoded zero bytes stay in the text.
  // Ownership passes from MakeBstr's holder to result through release().
  result.v.vt = VT_BSTR;
  result.v.bstrVal = MakeBstr(out).release();
  return S_OK;
}

// A string value is taken as it is, without a trip through narrow text, so its units reach the
// caller unchanged. Other values become their text, and a missing argument becomes "undefined".
Variant WideVariant(const VARIANT* value) {
  Variant text;
  if (value && value->vt == VT_BSTR) return Variant(*value);
  return TextVariant(value ? VariantText(*value) : "undefined");
}

// The length comes from SysStringLen and not from a search for the end, so null characters inside
// the text survive. A null BSTR counts as an empty string; SysStringLen gives 0 for it.
std::wstring WideText(const VARIANT* value) {
  Variant text = WideVariant(value);
  return std::wstring(text.v.bstrVal ? text.v.bstrVal : L"", SysStringLen(text.v.bstrVal));
}

// setTimeout(callback, delay, ...) and setInterval.
HRESULT AddTimer(ScriptContext& context, const Args& args, bool repeat, Variant& result) {
  // Arguments from the third on are kept for the callback. In setTimeout(f, 100, "a", 2) the
  // extras are "a" and 2, and Timers::RunOne passes them to f on each run.
  std::vector<Variant> extra;
  for (size_t i = 2; i < args.size(); ++i) extra.emplace_back(*args[i]);
  const VARIANT* callback = args[0];
  // With no callback nothing is scheduled and the script gets 0. Timer ids start at 1, so clearing
  // 0 later finds no timer.
  if (!callback) {
    result = IntVariant(0);
    return S_OK;
  }
  result = IntVariant(context.timers().Add(*callback, std::move(extra), args.Int(1, 0), repeat));
  return S_OK;
}

// The window's scroll: scrollTo(x, y), scrollTo({top, left}), scrollBy.
void ScrollPage(ScriptContext& context, const Args& args, bool by) {
  // Only the vertical position moves. y comes from the second argument, or from top when the first
  // argument is an object; an object without top leaves the page where it is, whatever left says.
  Page* page = context.page();
  if (!page) return;
  int y = args.Int(1, 0);
  if (IDispatch* options = args.Object(0)) {
    Variant top = PropertyOf(options, L"top");
    if (top.v.vt == VT_EMPTY) return;
    y = static_cast<int>(VariantNumber(top.v));
  }
  // Layout comes first, because the scroll position and its range depend on the page's current
  // height. With the page at 200, scrollBy(0, 50) asks for 250 and scrollTo(0, 50) asks for 50.
  page->EnsureLayout();
  int from = page->interaction().ScrollY();
  Events events = page->interaction().ScrollTo(by ? from + y : y);
  // Repainting and telling the context of the scroll depend on what ScrollTo reports, so a call
  // that does not move the page does neither.
  if (events.scrolled) {
    context.host()->RepaintAll();
    context.PageScrolled();
  }
}

// window.getSelection(): the selected text, the focused control's included
// and paragraphs set off by an empty line as Chromium gives it; its range
// and collapsed state are the page's.
class SelectionObject : public TableObject<SelectionObject> {
 public:
  using TableObject::TableObject;
  // toString reads Selected, while rangeCount and isCollapsed read PageSelected. With text
  // selected inside a focused text control, toString can give that text while rangeCount is 0 and
  // isCollapsed is true. No selection is stored here: each read asks the page again, so an object
  // a script holds on to follows later changes.
  static std::span<const TableEntry<SelectionObject>> Table() {
    static constexpr TableEntry<SelectionObject> kTable[] = {
        {.name = L"toString",
         .call =
             [](SelectionObject& s, const Args&, Variant& result, EXCEPINFO*) {
               result = TextVariant(s.Selected());
               return S_OK;
             }},
        {.name = L"rangeCount", .get = [](SelectionObject& s) { return IntVariant(s.PageSelected().empty() ? 0 : 1); }},
        {.name = L"isCollapsed", .get = [](SelectionObject& s) { return BoolVariant(s.PageSelected().empty()); }},
    };
    return kTable;
  }

 protected:
  std::string Text() override { return Selected(); }

 private:
  std::string Selected() const {
    Page* page = context_->page();
    if (!page) return std::string();
    // Layout is brought up to date before the text is read, as a script may have changed the
    // document just before. The flag asks for the fuller form of the selected text that the class
    // comment describes; PageSelected leaves it out.
    page->EnsureLayout();
    return page->interaction().SelectedText(true);
  }
  std::string PageSelected() const {
    Page* page = context_->page();
    if (!page) return std::string();
    page->EnsureLayout();
    const Interaction& interaction = page->interaction();
    // While the focused element is a control with a live value, the selection belongs to that
    // control, so the page's own counts as empty.
    if (interaction.Focused() && HasLiveValue(*interaction.Focused())) return std::string();
    return interaction.SelectedText();
  }
};

}  // namespace

// Each call makes a new object, so two calls to getSelection give different objects that read the
// same selection.
Com<HostObject> MakeSelectionObject(ScriptContext* context) { return MakeCounted<SelectionObject>(context); }

namespace {

class WindowObject : public TableObject<WindowObject, EventTarget> {
  // Globals get ids from kDynamicBase up, one for each name found, and frames start 0x8000 (32768)
  // above it. The two ranges stay apart as long as fewer than 32768 globals have been looked up.
  static constexpr DISPID kFrameIndexBase = kDynamicBase + 0x8000;  // window[i], beyond the globals' ids

 public:
  using TableObject::TableObject;
  static std::span<const TableEntry<WindowObject>> Table();

 protected:
  // The body's handler attributes that stand for the window's handlers.
  const std::string* HandlerAttribute(std::string_view type) const override {
    // Only these types have a body attribute that speaks for the window. For "load" the result is
    // the body's onload text, while "click" gives null and stays the body's own handler.
    static constexpr std::string_view kBodyEvents[] = {"load", "unload", "beforeunload", "hashchange",
                                                       "popstate", "resize", "storage", "error"};
    if (std::find(std::begin(kBodyEvents), std::end(kBodyEvents), type) == std::end(kBodyEvents)) return nullptr;
    Node* body = context_->FirstElement("body");
    // A page made of frames has a frameset in place of a body, and its onload then serves as the
    // window's.
    if (!body) body = context_->FirstElement("frameset");
    return body ? body->Attribute("on" + std::string(type)) : nullptr;
  }

  // Names the table does not have are the scripts' own globals, so that
  // window.x and a global x are the same.
  bool FindOther(std::wstring_view name, DWORD flags, DISPID* id) override {
    // window[0] and window.name: the document's frames by index and by name.
    if (int index = FrameIndex(*context_, name); index >= 0) {
      *id = kFrameIndexBase + index;
      return true;
    }
    // The flag breaks a circle: if asking the global object leads back to this window, the inner
    // lookup answers that the name is unknown. Without it the two could go on asking each other.
    // It is reset before the status is looked at, so a failed lookup does not leave it set.
    IDispatchEx* global = context_->global();
    if (!global || lookingUp_) return false;
    lookingUp_ = true;
    DISPID globalId = DISPID_UNKNOWN;
    // The caller's flags go through unchanged. With fdexNameEnsure among them the global object
    // may create the name, which is how window.x = 1 can make a new global x.
    HRESULT status = global->GetDispID(MakeBstr(name).get(), flags, &globalId);
    lookingUp_ = false;
    if (FAILED(status)) return false;
    // The id given out is kDynamicBase plus a position in globalIds_. If the first global found
    // has engine id 7 and the next 12, they become kDynamicBase and kDynamicBase + 1, and finding
    // 7 again gives kDynamicBase again. Entries are appended and not removed, so an id a script
    // engine remembers keeps its meaning.
    auto found = std::find(globalIds_.begin(), globalIds_.end(), globalId);
    if (found == globalIds_.end()) found = globalIds_.insert(globalIds_.end(), globalId);
    *id = kDynamicBase + static_cast<DISPID>(found - globalIds_.begin());
    return true;
  }

  HRESULT InvokeOther(DISPID id, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                      IServiceProvider* caller) override {
    // A frame can be read but not set, and a call that asks for no value is refused too. The
    // frame's window is fetched at each read from its index, so the id means the frame now at that
    // position, not the one found earlier.
    if (id >= kFrameIndexBase && id < kFrameIndexBase + 1000) {
      if (!(flags & DISPATCH_PROPERTYGET) || !result) return DISP_E_MEMBERNOTFOUND;
      FrameWindowAt(*context_, static_cast<size_t>(id - kFrameIndexBase)).MoveTo(result);
      return S_OK;
    }
    IDispatchEx* global = context_->global();
    size_t index = static_cast<size_t>(id - kDynamicBase);
    // The index is computed before the id is known to be in range, so both ends are checked here
    // before it is used. After that the engine's own id is put back and the access goes on to the
    // global object, with its result and exception passed straight through.
    if (!global || id < kDynamicBase || index >= globalIds_.size()) return DISP_E_MEMBERNOTFOUND;
    return global->InvokeEx(globalIds_[index], lcid, flags, params, result, exception, caller);
  }

 private:
  // The window's objects, each made once.
  Variant Lazily(Com<HostObject>& slot, Com<HostObject> (*make)(ScriptContext*)) {
    // The slot keeps the object, so window.location === window.location holds and anything kept on
    // the object lasts. navigator and clientInformation share one slot and are therefore the same
    // object.
    if (!slot) slot = make(context_.get());
    return DispatchVariant(slot.get());
  }
  // These two fit MakeStorageObject, which takes a second argument, to the one-argument function
  // pointer Lazily expects.
  static Com<HostObject> LocalStorage(ScriptContext* context) { return MakeStorageObject(context, true); }
  static Com<HostObject> SessionStorage(ScriptContext* context) { return MakeStorageObject(context, false); }

  // window.open(url): the create-view callback says which view shows it.
  Variant Open(const std::string& href) {
    Page* page = context_->page();
    // An empty address opens about:blank and is not resolved, since resolving it would give the
    // page's own address. Other text is resolved against the page's base, and an address that does
    // not parse gives the script null.
    Url target = href.empty() ? ParseUrl("about:blank") : ResolveUrl(page->baseUrl(), href);
    if (!target.valid) return NullVariant();
    // The host is looked at again after OpenWindow, because the program's callback can close this
    // document while it runs. If it is still there, the script gets this same window object back
    // as the result.
    return context_->host()->OpenWindow(target) && context_->host() ? DispatchVariant(this) : NullVariant();
  }

  std::string Name() const {
    // The name a script set comes first, then the frame element's name attribute, then an empty
    // string. A view that is not in a frame has no frame element and so starts out nameless.
    if (name_ || !context_->host() || !context_->host()->FrameElement()) return name_ ? *name_ : std::string();
    const std::string* named = context_->host()->FrameElement()->Attribute("name");
    return named ? *named : std::string();
  }

  Com<HostObject> navigator_, screen_, console_, location_, history_, localStorage_, sessionStorage_, performance_;
  // Empty until a script assigns window.name. An assigned "" is a value of its own and hides the
  // frame element's name.
  std::optional<std::string> name_;
  // The engine's ids of the globals looked up so far. Positions are part of the ids already given
  // out, so removing or sorting entries would make those ids point at other globals.
  std::vector<DISPID> globalIds_;
  bool lookingUp_ = false;
};

std::span<const TableEntry<WindowObject>> WindowObject::Table() {
  using Entry = TableEntry<WindowObject>;
  static constexpr auto self = [](WindowObject& w) { return DispatchVariant(&w); };
  // Can be null, which is why each size below tests it and answers 0 without a page.
  static constexpr auto page = [](WindowObject& w) { return w.context_->page(); };
  static constexpr Entry kTable[] = {
      {.name = L"window", .get = self},
      {.name = L"self", .get = self},
      {.name = L"top", .get = [](WindowObject& w) { return TopWindow(*w.context_); }},
      {.name = L"parent", .get = [](WindowObject& w) { return ParentWindow(*w.context_, true); }},
      {.name = L"frames", .get = self},
      {.name = L"length", .get = [](WindowObject& w) { return IntVariant(FrameCount(*w.context_)); }},
      {.name = L"opener", .get = [](WindowObject&) { return NullVariant(); }},
      {.name = L"closed", .get = [](WindowObject&) { return BoolVariant(false); }},
      {.name = L"frameElement", .get = [](WindowObject& w) { return FrameElementOf(*w.context_); }},
      // A frame's window is named by its element until a script names it.
      {.name = L"name",
       .get = [](WindowObject& w) { return TextVariant(w.Name()); },
       .put = [](WindowObject& w, const VARIANT& value) { w.name_ = TextOf(value); }},
      {.name = L"postMessage",
       .call =
           [](WindowObject& w, const Args& args, Variant&, EXCEPINFO* exception) {
             return PostMessageTo(*w.context_, args, exception);
           }},
      {.name = L"document", .get = [](WindowObject& w) { return DispatchVariant(w.context_->documentObject()); }},
      {.name = L"location",
       .get = [](WindowObject& w) { return w.Lazily(w.location_, MakeLocationObject); },
       .put = [](WindowObject& w, const VARIANT& value) { NavigateTo(*w.context_, VariantText(value), false); }},
      {.name = L"history", .get = [](WindowObject& w) { return w.Lazily(w.history_, MakeHistoryObject); }},
      {.name = L"navigator", .get = [](WindowObject& w) { return w.Lazily(w.navigator_, MakeNavigatorObject); }},
      {.name = L"clientInformation", .get = [](WindowObject& w) { return w.Lazily(w.navigator_, MakeNavigatorObject); }},
      {.name = L"screen", .get = [](WindowObject& w) { return w.Lazily(w.screen_, MakeScreenObject); }},
      {.name = L"console", .get = [](WindowObject& w) { return w.Lazily(w.console_, MakeConsoleObject); }},
      {.name = L"performance", .get = [](WindowObject& w) { return w.Lazily(w.performance_, MakePerformanceObject); }},
      {.name = L"localStorage", .get = [](WindowObject& w) { return w.Lazily(w.localStorage_, LocalStorage); }},
      {.name = L"sessionStorage", .get = [](WindowObject& w) { return w.Lazily(w.sessionStorage_, SessionStorage); }},
      {.name = L"event",
       .get = [](WindowObject& w) { return w.context_->currentEvent() ? DispatchVariant(w.context_->currentEvent()) : Variant(); }},
      {.name = L"innerWidth", .get = [](WindowObject& w) { return IntVariant(page(w) ? page(w)->viewportWidth() : 0); }},
      {.name = L"innerHeight", .get = [](WindowObject& w) { return IntVariant(page(w) ? page(w)->viewportHeight() : 0); }},
      {.name = L"outerWidth", .get = [](WindowObject& w) { return IntVariant(page(w) ? page(w)->viewportWidth() : 0); }},
      {.name = L"outerHeight", .get = [](WindowObject& w) { return IntVariant(page(w) ? page(w)->viewportHeight() : 0); }},
      {.name = L"pageXOffset", .get = [](WindowObject&) { return IntVariant(0); }},
      {.name = L"scrollX", .get = [](WindowObject&) { return IntVariant(0); }},
      {.name = L"pageYOffset", .get = [](WindowObject& w) { return IntVariant(w.context_->PageScrollY()); }},
      {.name = L"scrollY", .get = [](WindowObject& w) { return IntVariant(w.context_->PageScrollY()); }},
      {.name = L"screenX", .get = [](WindowObject&) { return IntVariant(0); }},
      {.name = L"screenY", .get = [](WindowObject&) { return IntVariant(0); }},
      {.name = L"screenLeft", .get = [](WindowObject&) { return IntVariant(0); }},
      {.name = L"screenTop", .get = [](WindowObject&) { return IntVariant(0); }},
      {.name = L"devicePixelRatio", .get = [](WindowObject&) { return IntVariant(1); }},
      // While a dialog is open the view shows the title the page has, and
      // the script's time stands still.
      {.name = L"alert",
       .call =
           [](WindowObject& w, const Args& args, Variant&, EXCEPINFO*) {
             // Declared before the other statements, so it covers the title report and the dialog
             // and ends when the call returns. The user's reading time then does not count toward
             // the slow-script limit.
             ScriptContext::WaitingOnProgram waiting;
             w.context_->ReportTitle();
             if (DocumentHost* host = w.context_->host()) host->Alert(args.size() ? args.Text(0) : std::string());
             return S_OK;
           }},
      {.name = L"confirm",
       .call =
           [](WindowObject& w, const Args& args, Variant& result, EXCEPINFO*) {
             ScriptContext::WaitingOnProgram waiting;
             w.context_->ReportTitle();
             DocumentHost* host = w.context_->host();
             // Without a host the answer is false, the same as when the user cancels.
             result = BoolVariant(host && host->Confirm(args.size() ? args.Text(0) : std::string()));
             return S_OK;
           }},
      {.name = L"prompt",
       .call =
           [](WindowObject& w, const Args& args, Variant& result, EXCEPINFO*) {
             ScriptContext::WaitingOnProgram waiting;
             w.context_->ReportTitle();
             DocumentHost* host = w.context_->host();
             std::string answer;
             // The result tells two empty cases apart: a cancelled dialog, or one with no host to
             // show it, gives null, while an accepted empty box gives "". The second argument is
             // the text the box starts with.
             bool accepted = host && host->Prompt(args.size() ? args.Text(0) : std::string(),
                                                  args.size() > 1 ? args.Text(1) : std::string(), &answer);
             result = accepted ? TextVariant(answer) : NullVariant();
             return S_OK;
           }},
      {.name = L"open",
       .call =
           [](WindowObject& w, const Args& args, Variant& result, EXCEPINFO*) {
             // An undefined argument arrives as VT_EMPTY and is treated like a missing one, so
             // open() and open(undefined) both ask for about:blank and not for a page called
             // "undefined".
             result = w.Open(args.size() && args[0]->vt != VT_EMPTY ? args.Text(0) : std::string());
             return S_OK;
           }},
      {.name = L"close", .call = [](WindowObject&, const Args&, Variant&, EXCEPINFO*) { return S_OK; }},
      {.name = L"focus", .call = [](WindowObject&, const Args&, Variant&, EXCEPINFO*) { return S_OK; }},
      {.name = L"blur", .call = [](WindowObject&, const Args&, Variant&, EXCEPINFO*) { return S_OK; }},
      {.name = L"print", .call = [](WindowObject&, const Args&, Variant&, EXCEPINFO*) { return S_OK; }},
      {.name = L"stop", .call = [](WindowObject&, const Args&, Variant&, EXCEPINFO*) { return S_OK; }},
      {.name = L"setTimeout",
       .call = [](WindowObject& w, const Args& args, Variant& result, EXCEPINFO*) {
         return AddTimer(*w.context_, args, false, result);
       }},
      {.name = L"setInterval",
       .call = [](WindowObject& w, const Args& args, Variant& result, EXCEPINFO*) {
         return AddTimer(*w.context_, args, true, result);
       }},
      {.name = L"clearTimeout",
       .call =
           [](WindowObject& w, const Args& args, Variant&, EXCEPINFO*) {
             // Timeouts, intervals and animation frames draw their ids from one counter, so the
             // three clearing functions do the same work. An id that is unknown or already ran is
             // ignored, as is the default 0.
             w.context_->timers().Remove(args.Int(0, 0));
             return S_OK;
           }},
      {.name = L"clearInterval",
       .call =
           [](WindowObject& w, const Args& args, Variant&, EXCEPINFO*) {
             w.context_->timers().Remove(args.Int(0, 0));
             return S_OK;
           }},
      {.name = L"requestAnimationFrame",
       .call =
           [](WindowObject& w, const Args& args, Variant& result, EXCEPINFO* exception) {
             // Unlike setTimeout, which also takes code as text, this needs an object to call. The
             // check also guarantees that args[0] is there for the next line. The callback gets
             // the time from the clock performance.now uses.
             if (!args.Object(0)) return ThrowScriptError(exception, "requestAnimationFrame needs a function.");
             result = IntVariant(w.context_->timers().AddFrame(*args[0]));
             return S_OK;
           }},
      {.name = L"cancelAnimationFrame",
       .call =
           [](WindowObject& w, const Args& args, Variant&, EXCEPINFO*) {
             w.context_->timers().Remove(args.Int(0, 0));
             return S_OK;
           }},
      {.name = L"btoa",
       .call = [](WindowObject&, const Args& args, Variant& result, EXCEPINFO* exception) {
         // btoa takes the wide text, because the encoder must see each unit to refuse those above
         // 0xFF. In narrow text a character such as U+00E9 would already be more than one byte.
         return Base64Encode(WideText(args[0]), result, exception);
       }},
      {.name = L"atob",
       .call = [](WindowObject&, const Args& args, Variant& result, EXCEPINFO* exception) {
         return Base64Decode(args.Text(0), result, exception);
       }},
      {.name = L"getComputedStyle",
       .call =
           [](WindowObject& w, const Args& args, Variant& result, EXCEPINFO* exception) {
             // A script's own object or a missing argument gives null here, and a node object can
             // be without its node, so each is tested before the node is asked whether it is an
             // element.
             auto* element = dynamic_cast<NodeObject*>(HostObject::From(args.Object(0)));
             if (!element || !element->node() || !element->node()->IsElement())
               return ThrowScriptError(exception, "getComputedStyle needs an element.");
             result = DispatchVariant(MakeComputedStyle(w.context_.get(), element).get());
             return S_OK;
           }},
      {.name = L"scrollTo",
       .call =
           [](WindowObject& w, const Args& args, Variant&, EXCEPINFO*) {
             // The last argument picks the meaning of y: false sets the position, true adds to the
             // current one. scroll is the same as scrollTo.
             ScrollPage(*w.context_, args, false);
             return S_OK;
           }},
      {.name = L"scroll",
       .call =
           [](WindowObject& w, const Args& args, Variant&, EXCEPINFO*) {
             ScrollPage(*w.context_, args, false);
             return S_OK;
           }},
      {.name = L"scrollBy",
       .call =
           [](WindowObject& w, const Args& args, Variant&, EXCEPINFO*) {
             ScrollPage(*w.context_, args, true);
             return S_OK;
           }},
      {.name = L"addEventListener",
       .call = [](WindowObject& w, const Args& args, Variant&, EXCEPINFO*) { return w.ListenerCall(true, args); }},
      {.name = L"removeEventListener",
       .call = [](WindowObject& w, const Args& args, Variant&, EXCEPINFO*) { return w.ListenerCall(false, args); }},
      {.name = L"dispatchEvent",
       .call = [](WindowObject& w, const Args& args, Variant& result, EXCEPINFO* exception) {
         return DispatchFromScript(*w.context_, &w, args, result, exception);
       }},
      {.name = L"getSelection",
       .call =
           [](WindowObject& w, const Args&, Variant& result, EXCEPINFO*) {
             result = DispatchVariant(MakeSelectionObject(w.context_.get()).get());
             return S_OK;
           }},
  };
  return kTable;
}

// ---- Constructors ------------------------------------------------------------

// The constructors scripts call with new; the interfaces that cannot be made.
constexpr const char* kConstructors[] = {
    "XMLHttpRequest", "Event",   "CustomEvent", "UIEvent", "MouseEvent", "KeyboardEvent", "FocusEvent",
    "HashChangeEvent", "PopStateEvent", "Image", "Option", "Node", "Element", "HTMLElement", "Document",
    "HTMLDocument", "Text", "Comment", "DocumentFragment", "CharacterData", "EventTarget", "Window",
};

// new Event(type, {bubbles, cancelable, ...}) and its kin.
Variant MakeEvent(ScriptContext& context, const std::string& kind, const Args& args) {
  // The type and the two flags are set for each kind; kinds with no branch below, such as
  // FocusEvent, get nothing more from init.
  IDispatch* init = args.Object(1);
  auto field = [&](const wchar_t* name) { return PropertyOf(init, name); };
  Com<EventObject> event = MakeCounted<EventObject>(&context, args.Text(0), VariantTruth(field(L"bubbles").v),
                                                    VariantTruth(field(L"cancelable").v));
  if (kind == "CustomEvent") event->detail = field(L"detail");
  if (kind == "PopStateEvent") event->state = field(L"state");
  if (kind == "HashChangeEvent") {
    event->oldUrl = VariantText(field(L"oldURL").v);
    event->newUrl = VariantText(field(L"newURL").v);
  }
  if (kind == "MouseEvent" || kind == "KeyboardEvent") {
    DomEvent info;
    info.type = args.Text(0);
    // The event comes from a script and not from the user's input, so it must not count as a user
    // gesture.
    info.userGesture = false;
    auto number = [&](const wchar_t* name) {
      // A field init does not have reads as NaN, and converting NaN to int is undefined in C++, so
      // it becomes 0 first. Fractions are cut off: a clientX of 12.7 becomes 12.
      double value = VariantNumber(field(name).v);
      return std::isnan(value) ? 0 : static_cast<int>(value);
    };
    info.clientX = number(L"clientX");
    info.clientY = number(L"clientY");
    info.button = number(L"button");
    info.buttons = number(L"buttons");
    info.keyCode = static_cast<unsigned>(number(L"keyCode"));
    info.charCode = static_cast<unsigned>(number(L"charCode"));
    info.ctrlKey = VariantTruth(field(L"ctrlKey").v);
    info.shiftKey = VariantTruth(field(L"shiftKey").v);
    info.altKey = VariantTruth(field(L"altKey").v);
    info.metaKey = VariantTruth(field(L"metaKey").v);
    event->SetFields(info, VariantObject(field(L"relatedTarget").v));
    // Init runs after SetFields, so the type, bubbles and cancelable the script gave are the last
    // ones set on the event.
    event->Init(args.Text(0), VariantTruth(field(L"bubbles").v), VariantTruth(field(L"cancelable").v));
  }
  return DispatchVariant(event.get());
}

// new Image(width, height), new Option(text, value, defaultSelected, selected).
Variant MakeElementOf(ScriptContext& context, const std::string& kind, const Args& args) {
  std::unique_ptr<Node> element = MakeElement(kind == "Image" ? "img" : "option");
  if (kind == "Image") {
    // A size is written only when given, so new Image() has neither attribute and new Image(20)
    // has width="20" alone.
    if (args[0]) element->SetAttribute("width", std::to_string(args.Int(0)));
    if (args[1]) element->SetAttribute("height", std::to_string(args.Int(1)));
  } else {
    // Undefined counts as not given: new Option(undefined, "a") gets a value and no text child.
    if (args[0] && args[0]->vt != VT_EMPTY) element->AppendChild(MakeText(args.Text(0)));
    if (args[1] && args[1]->vt != VT_EMPTY) element->SetAttribute("value", args.Text(1));
    // Both flags end up as the one selected attribute; either is enough to set it.
    if (args.Truth(2) || args.Truth(3)) element->SetAttribute("selected", "");
  }
  // The element is complete before Adopt, which takes over its ownership; the unique_ptr is empty
  // afterwards and must not be used.
  return NodeValue(context, context.Adopt(std::move(element)));
}

// A method of an interface's prototype (Element.prototype.matches): the
// method of that name of the object it is called on.
class PrototypeMethod : public HostObject {
 public:
  // Keeps a name and no object or function. The method is looked up at each call, so one
  // PrototypeMethod serves objects of different kinds.
  PrototypeMethod(ScriptContext* context, std::wstring name) : HostObject(context), name_(std::move(name)) {}

 protected:
  std::span<const Member> Members() const override { return {}; }
  // Called as invoke(this, arguments).
  HRESULT CallSelf(const Args& args, IDispatch*, VARIANT* result, EXCEPINFO* exception) override {
    // The script's arguments come as one array-like object and are unpacked into a list that lives
    // until the method has returned.
    ArgumentList list(ArrayLikeValues(args.Object(1)));
    HRESULT status = S_OK;
    HostObject* self = From(args.Object(0));
    // CallNamed tells whether the object has such a method, and status carries what the method
    // itself returned. A method that fails therefore reports its own error, and "Illegal
    // invocation" is left for a wrong this or an object without the method.
    if (self && self->CallNamed(name_, list.args(), result, exception, &status)) return status;
    return ThrowScriptError(exception, "TypeError: Illegal invocation");
  }

 private:
  std::wstring name_;
};

// What the prelude works with: it reads the names in constructors as one comma-separated text, and
// construct(name, arguments) then makes the object. prototypeMethods lists names in the same way,
// invoker gives the function behind one of them, and replaced reports that the page put its own in
// its place. The object keeps no state beyond its context.
class PreludeHost : public TableObject<PreludeHost> {
 public:
  using TableObject::TableObject;
  static std::span<const TableEntry<PreludeHost>> Table() {
    static constexpr TableEntry<PreludeHost> kTable[] = {
        {.name = L"constructors",
         .get =
             [](PreludeHost&) {
               std::string names;
               // The comma goes in front of each name but the first, giving
               // "XMLHttpRequest,Event,CustomEvent" and so on with none at the end.
               for (const char* name : kConstructors) names += (names.empty() ? "" : ",") + std::string(name);
               return TextVariant(names);
             }},
        {.name = L"construct",
         .call =
             [](PreludeHost& host, const Args& args, Variant& result, EXCEPINFO* exception) {
               // The kind picks the maker. Names of at least 5 characters that end in "Event" go
               // to MakeEvent; the length test keeps the subtraction from wrapping on shorter ones
               // such as "Node". "EventTarget" ends otherwise, so like "Node" or "Element" it is a
               // listed name whose construction throws.
               std::string kind = args.Text(0);
               ArgumentList given(ArrayLikeValues(args.Object(1)));
               ScriptContext& context = *host.context_;
               if (kind == "XMLHttpRequest")
                 result = DispatchVariant(MakeRequestObject(&context).get());
               else if (kind.size() >= 5 && kind.substr(kind.size() - 5) == "Event")
                 result = MakeEvent(context, kind, given.args());
               else if (kind == "Image" || kind == "Option")
                 result = MakeElementOf(context, kind, given.args());
               else
                 return ThrowScriptError(exception, "Illegal constructor");
               return S_OK;
             }},
        {.name = L"prototypeMethods", .get = [](PreludeHost&) { return TextVariant(PrototypeMethods()); }},
        // replaced(name): the page gave a prototype its own method of that name.
        {.name = L"replaced",
         .call =
             [](PreludeHost& host, const Args& args, Variant&, EXCEPINFO*) {
               host.context_->MemberReplaced(Wide(args.Text(0)));
               return S_OK;
             }},
        // invoker(name): what an interface's prototype's method of that name calls.
        {.name = L"invoker",
         .call =
             [](PreludeHost& host, const Args& args, Variant& result, EXCEPINFO*) {
               result = DispatchVariant(MakeCounted<PrototypeMethod>(host.context_.get(), Wide(args.Text(0))).get());
               return S_OK;
             }},
        // ownNames(object, take): take(name) for each name a host object holds of its own.
        {.name = L"ownNames",
         .call =
             [](PreludeHost& host, const Args& args, Variant&, EXCEPINFO*) {
               HostObject* object = HostObject::From(args.Object(0));
               IDispatch* take = args.Object(1);
               // An object that is not the host's own has no names to give here, so the call ends
               // quietly and is not an error.
               if (!object || !take) return S_OK;
               // The names are gathered before the first call to take. take is script code and may
               // change the object, which would upset a walk over its live names.
               std::vector<std::wstring> names;
               object->OwnNames(names);
               for (const std::wstring& name : names) {
                 const Variant text = TextVariant(Utf8(name));
                 host.context_->Call(take, nullptr, std::span(&text, 1), nullptr);
               }
               return S_OK;
             }},
    };
    return kTable;
  }
};

// ---- navigator, screen, console, performance --------------------------------

class NavigatorObject : public TableObject<NavigatorObject> {
 public:
  using TableObject::TableObject;
  static std::span<const TableEntry<NavigatorObject>> Table() {
    using Entry = TableEntry<NavigatorObject>;
    // The host can supply its own value for a name; otherwise is used when it has none, or when
    // the host is gone.
    static constexpr auto device = [](NavigatorObject& n, std::string_view name, std::string_view otherwise) {
      DocumentHost* host = n.context_->host();
      return TextVariant(host ? host->DeviceText(name, otherwise) : std::string(otherwise));
    };
    static constexpr auto agent = [](NavigatorObject& n) {
      DocumentHost* host = n.context_->host();
      return host ? host->UserAgent() : std::string();
    };
    static constexpr Entry kTable[] = {
        {.name = L"userAgent", .get = [](NavigatorObject& n) { return TextVariant(agent(n)); }},
        {.name = L"platform", .get = [](NavigatorObject& n) { return device(n, "navigator.platform", "Win32"); }},
        {.name = L"language", .get = [](NavigatorObject& n) { return device(n, "navigator.language", "zh-CN"); }},
        {.name = L"userLanguage", .get = [](NavigatorObject& n) { return device(n, "navigator.language", "zh-CN"); }},
        {.name = L"appVersion",
         .get =
             [](NavigatorObject& n) {
               std::string text = agent(n);
               // Drops the 8 characters of "Mozilla/", so "Mozilla/5.0 (X)" gives "5.0 (X)". An
               // agent text that starts differently is returned whole.
               return TextVariant(text.rfind("Mozilla/", 0) == 0 ? text.substr(8) : text);
             }},
        {.name = L"appName", .get = [](NavigatorObject&) { return TextVariant("Netscape"); }},
        {.name = L"appCodeName", .get = [](NavigatorObject&) { return TextVariant("Mozilla"); }},
        {.name = L"product", .get = [](NavigatorObject&) { return TextVariant("Gecko"); }},
        {.name = L"productSub", .get = [](NavigatorObject&) { return TextVariant("20030107"); }},
        {.name = L"vendor", .get = [](NavigatorObject&) { return TextVariant("Google Inc."); }},
        {.name = L"vendorSub", .get = [](NavigatorObject&) { return TextVariant(""); }},
        {.name = L"cookieEnabled", .get = [](NavigatorObject&) { return BoolVariant(Cookies().Enabled()); }},
        {.name = L"onLine", .get = [](NavigatorObject&) { return BoolVariant(true); }},
        {.name = L"doNotTrack", .get = [](NavigatorObject&) { return NullVariant(); }},
        {.name = L"maxTouchPoints", .get = [](NavigatorObject&) { return IntVariant(0); }},
        {.name = L"hardwareConcurrency",
         .get =
             [](NavigatorObject& n) {
               DocumentHost* host = n.context_->host();
               // The device text need not be a number: atof gives 0 for such text, and values
               // below 1 fall back to 4. "8" gives 8, "6.5" gives 6, and "0" or "many" gives 4.
               double count = std::atof(host ? host->DeviceText("navigator.hardwareConcurrency", "4").c_str() : "4");
               return IntVariant(count >= 1 ? static_cast<int>(count) : 4);
             }},
        {.name = L"javaEnabled",
         .call =
             [](NavigatorObject&, const Args&, Variant& result, EXCEPINFO*) {
               result = BoolVariant(false);
               return S_OK;
             }},
    };
    return kTable;
  }
};

class ScreenObject : public TableObject<ScreenObject> {
 public:
  using TableObject::TableObject;
  static std::span<const TableEntry<ScreenObject>> Table() {
    using Entry = TableEntry<ScreenObject>;
    // A device parameter ("screen.width") wins over the system's metrics.
    static constexpr auto size = [](ScreenObject& s, std::string_view name, int system) {
      DocumentHost* host = s.context_->host();
      // An empty text means the parameter is not set. Anything else is used in place of the
      // system's value, even when it is not a number: "1366" gives 1366 and "wide" gives 0.
      std::string given = host ? host->DeviceText(name, "") : std::string();
      return IntVariant(given.empty() ? system : std::atoi(given.c_str()));
    };
    static constexpr auto workArea = [] {
      // Zeroed first, so that if the system call fails the sizes come out as 0 and not as stray
      // values. The work area leaves out the taskbar: on a 1920 by 1080 screen with a 40 pixel bar
      // at the bottom it ends at 1040, which becomes availHeight.
      RECT area{};
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
      return area;
    };
    static constexpr Entry kTable[] = {
        {.name = L"width", .get = [](ScreenObject& s) { return size(s, "screen.width", GetSystemMetrics(SM_CXSCREEN)); }},
        {.name = L"height", .get = [](ScreenObject& s) { return size(s, "screen.height", GetSystemMetrics(SM_CYSCREEN)); }},
        {.name = L"availWidth",
         .get = [](ScreenObject& s) { RECT a = workArea(); return size(s, "screen.availWidth", int(a.right - a.left)); }},
        {.name = L"availHeight",
         .get = [](ScreenObject& s) { RECT a = workArea(); return size(s, "screen.availHeight", int(a.bottom - a.top)); }},
        {.name = L"availLeft", .get = [](ScreenObject&) { return IntVariant(0); }},
        {.name = L"availTop", .get = [](ScreenObject&) { return IntVariant(0); }},
        {.name = L"colorDepth", .get = [](ScreenObject&) { return IntVariant(24); }},
        {.name = L"pixelDepth", .get = [](ScreenObject&) { return IntVariant(24); }},
    };
    return kTable;
  }
};

class ConsoleObject : public TableObject<ConsoleObject> {
 public:
  using TableObject::TableObject;
  static std::span<const TableEntry<ConsoleObject>> Table() {
    using Entry = TableEntry<ConsoleObject>;
    static constexpr Entry kTable[] = {
        {.name = L"log", .call = Log<WKE_CONSOLE_LOG>},
        {.name = L"info", .call = Log<WKE_CONSOLE_INFO>},
        {.name = L"warn", .call = Log<WKE_CONSOLE_WARNING>},
        {.name = L"error", .call = Log<WKE_CONSOLE_ERROR>},
        {.name = L"debug", .call = Log<WKE_CONSOLE_DEBUG>},
        {.name = L"trace", .call = Log<WKE_CONSOLE_LOG>},
        {.name = L"dir", .call = Log<WKE_CONSOLE_LOG>},
        {.name = L"assert",
         .call =
             [](ConsoleObject& c, const Args& args, Variant&, EXCEPINFO*) {
               // Speaks up only when the first argument is false, and leaves that argument out of
               // the message: assert(false, "x", 3) logs "Assertion failed: x 3".
               if (!args.Truth(0)) c.context_->Console(WKE_CONSOLE_ERROR, "Assertion failed: " + Joined(args, 1));
               return S_OK;
             }},
        {.name = L"group", .call = Nothing},
        {.name = L"groupCollapsed", .call = Nothing},
        {.name = L"groupEnd", .call = Nothing},
        {.name = L"time",
         .call =
             [](ConsoleObject& c, const Args& args, Variant&, EXCEPINFO*) {
               // Starting a label that is already running overwrites its start time, so the count
               // begins again.
               c.started_[args.size() ? args.Text(0) : "default"] = c.context_->timers().Now();
               return S_OK;
             }},
        {.name = L"timeEnd",
         .call =
             [](ConsoleObject& c, const Args& args, Variant&, EXCEPINFO*) {
               std::string label = args.size() ? args.Text(0) : "default";
               auto found = c.started_.find(label);
               // A label that was not started, or was already ended, logs nothing.
               if (found == c.started_.end()) return S_OK;
               char text[64];
               // Only the number goes through the fixed buffer, and the label is joined on
               // afterwards, so its length does not matter. A label "load" started at 100 and
               // ended at 112.5 logs "load: 12.500ms".
               std::snprintf(text, sizeof text, ": %.3fms", c.context_->timers().Now() - found->second);
               c.context_->Console(WKE_CONSOLE_LOG, label + text);
               c.started_.erase(found);
               return S_OK;
             }},
    };
    return kTable;
  }

 private:
  // Joins the arguments' texts with single spaces, from the given index on; with no argument there
  // the message is empty.
  static std::string Joined(const Args& args, size_t from) {
    std::string message;
    for (size_t i = from; i < args.size(); ++i) {
      if (i > from) message += ' ';
      message += args.Text(i);
    }
    return message;
  }
  // The level is a template parameter, so each level is a plain function that fits the table's
  // call pointer without a lambda around it.
  template <int kLevel>
  static HRESULT Log(ConsoleObject& c, const Args& args, Variant&, EXCEPINFO*) {
    c.context_->Console(kLevel, Joined(args, 0));
    return S_OK;
  }
  // The group calls succeed without output, so pages that use them keep running and their messages
  // appear unindented.
  static HRESULT Nothing(ConsoleObject&, const Args&, Variant&, EXCEPINFO*) { return S_OK; }

  // Start times by label, in the milliseconds of Timers::Now. They outlast a single call because
  // the window keeps one console object.
  std::map<std::string, double> started_;
};

class PerformanceObject : public TableObject<PerformanceObject> {
 public:
  using TableObject::TableObject;
  static std::span<const TableEntry<PerformanceObject>> Table() {
    static constexpr TableEntry<PerformanceObject> kTable[] = {
        {.name = L"now",
         .call =
             [](PerformanceObject& p, const Args&, Variant& result, EXCEPINFO*) {
               // Timers::Now starts counting at its first use, which may be this call, so the
               // first reading can be close to 0. Animation frame callbacks get their time from
               // the same clock, so the two can be compared.
               result = NumberVariant(p.context_->timers().Now());
               return S_OK;
             }},
    };
    return kTable;
  }
};

}  // namespace

// Handed out as an EventTarget, since the class itself is local to these sources. Each call makes
// a new window object with its own name, ids and child objects, so a context should keep the one
// it made.
Com<EventTarget> MakeWindowObject(ScriptContext* context) { return MakeCounted<WindowObject>(context); }
Com<HostObject> MakePreludeHost(ScriptContext* context) { return MakeCounted<PreludeHost>(context); }
// This and the three functions below have the shape Lazily takes, and the window calls each
// through it on the first read of the property.
Com<HostObject> MakeNavigatorObject(ScriptContext* context) { return MakeCounted<NavigatorObject>(context); }
Com<HostObject> MakeScreenObject(ScriptContext* context) { return MakeCounted<ScreenObject>(context); }
Com<HostObject> MakeConsoleObject(ScriptContext* context) { return MakeCounted<ConsoleObject>(context); }
Com<HostObject> MakePerformanceObject(ScriptContext* context) { return MakeCounted<PerformanceObject>(context); }

}  // namespace standin
