// The page's DOM as scripts see it: host objects (IDispatchEx) for the
// window, the document, elements and their style, lists of elements, the
// console, the navigator and events, and the functions the program gives to
// scripts (bound native functions and jsFunction records). Events run here
// too: a page event walks from its target up to the window.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cwchar>
#include <cwctype>

#include "core/ascii.h"
#include "core/charset.h"
#include "core/html_parser.h"
#include "core/interaction.h"
#include "platform/fonts.h"
#include "platform/loader.h"
#include "platform/script_context.h"
#include "platform/view.h"

namespace standin {
namespace {

// Dispatch ids: members of the table are 1..n; expandos and dynamic names
// (list indexes, window globals) have ranges of their own.
constexpr DISPID kExpandoBase = 0x10000;
// InvokeEx tests the table first, then the expandos, and hands what is left to InvokeDynamic. The
// ranges stay apart as long as an object has no more than 0x10000 expandos.
constexpr DISPID kDynamicBase = 0x20000;

// Who asks a RecordFunction for itself (jsGetData).
constexpr IID kRecordFunctionIid = {0x6b1f9a52, 0x3c1e, 0x4d7a, {0x9e, 0x21, 0x5a, 0x7c, 0x44, 0x10, 0xb2, 0x8d}};

// The special values are named by hand, because to_chars would write them as "nan" and "inf" where
// scripts expect "NaN" and "Infinity".
std::string NumberText(double number) {
  if (std::isnan(number)) return "NaN";
  if (std::isinf(number)) return number < 0 ? "-Infinity" : "Infinity";
  // Negative zero compares equal to zero as well, so it gives "0" and not the "-0" that to_chars
  // would write.
  if (number == 0) return "0";
  // The shortest form of a double that reads back the same needs at most 24 characters, as in
  // "-2.2250738585072014e-308", so 40 leave room to spare.
  char buffer[40];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
  return error == std::errc() ? std::string(buffer, end) : std::string("NaN");
}

// Changes the bytes a to z alone, whatever the locale, so the bytes of a multi-byte UTF-8
// character pass through untouched.
std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

// ---- Values --------------------------------------------------------------

std::string Utf8Text(std::wstring_view wide) {
  // The cast relies on wchar_t being a 16-bit UTF-16 unit, as it is on Windows.
  return Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

// The BSTR is made from a length and not from a terminator, so text with a NUL inside stays whole.
// The Variant owns it and frees it when it is cleared.
Variant TextVariant(std::string_view utf8) {
  Variant value;
  std::wstring wide = WideText(utf8);
  value.v.vt = VT_BSTR;
  value.v.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  return value;
}

// A null object becomes the script's null, not undefined. The added reference is the Variant's
// own, so a caller may pass the pointer of a temporary Com that lets go right afterwards.
Variant DispatchVariant(IDispatch* object) {
  Variant value;
  if (!object) {
    value.v.vt = VT_NULL;
    return value;
  }
  value.v.vt = VT_DISPATCH;
  value.v.pdispVal = object;
  object->AddRef();
  return value;
}

Variant BoolVariant(bool flag) {
  Variant value;
  value.v.vt = VT_BOOL;
  // VARIANT_TRUE is -1, not 1, so a C++ bool must not be stored directly.
  value.v.boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
  return value;
}

Variant IntVariant(int number) {
  Variant value;
  value.v.vt = VT_I4;
  value.v.lVal = number;
  return value;
}

Variant NullVariant() {
  Variant value;
  value.v.vt = VT_NULL;
  return value;
}

// The pointer is borrowed: no reference is added, and it lasts no longer than the value it came
// from. A caller that keeps it wraps it in a Com.
IDispatch* VariantObject(const VARIANT& value) {
  if (value.vt == VT_DISPATCH) return value.pdispVal;
  if (value.vt == (VT_DISPATCH | VT_BYREF) && value.ppdispVal) return *value.ppdispVal;
  return nullptr;
}

std::string VariantText(const VARIANT& value) {
  switch (value.vt) {
    case VT_EMPTY: return "undefined";
    case VT_NULL: return "null";
    case VT_BOOL: return value.boolVal ? "true" : "false";
    // A null BSTR is a valid empty string in COM. SysStringLen gives 0 for it, and the L"" stands
    // in for the pointer.
    case VT_BSTR: return Utf8Text(std::wstring_view(value.bstrVal ? value.bstrVal : L"", SysStringLen(value.bstrVal)));
    case VT_R8: return NumberText(value.dblVal);
    case VT_R4: return NumberText(value.fltVal);
    case VT_DISPATCH:
      if (value.pdispVal) {
        // An object's string form is its default value, as String(object) asks it.
        DISPPARAMS none{};
        Variant text;
        // Host objects answer this from the DISPID_VALUE branch of InvokeEx. Other answers than a
        // string are dropped, so the call of VariantText on the result goes one level deep at
        // most.
        if (SUCCEEDED(value.pdispVal->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                                             &none, text.Out(), nullptr, nullptr)) &&
            text.v.vt == VT_BSTR)
          return VariantText(text.v);
      }
      return "[object Object]";
    default: {
      // Integers come this way too: a VT_I4 of 7 becomes the double 7.0 and then "7". What cannot
      // be converted to a number reads as "undefined".
      Variant number;
      if (SUCCEEDED(VariantChangeType(number.Out(), const_cast<VARIANT*>(&value), 0, VT_R8))) return NumberText(number.v.dblVal);
      return "undefined";
    }
  }
}

// In rgvarg the named arguments (a put value, the this object) come first and the positional ones
// follow in reverse order. With cArgs 3 and cNamedArgs 1, two are positional: the first is
// rgvarg[2], the second rgvarg[1].
Args::Args(const DISPPARAMS* params) : params_(params), count_(params ? params->cArgs - params->cNamedArgs : 0) {}

const VARIANT* Args::operator[](size_t i) const {
  // Testing against count_ and not cArgs keeps a named argument from being read as one more
  // positional one.
  if (i >= count_) return nullptr;
  const VARIANT* value = &params_->rgvarg[params_->cArgs - 1 - i];
  // An argument may be passed as a reference to another VARIANT. One level is unwrapped here, so
  // callers see the value itself.
  if (value->vt == (VT_VARIANT | VT_BYREF) && value->pvarVal) return value->pvarVal;
  return value;
}

// A missing argument reads as a script's missing parameter does when it is turned into text.
std::string Args::Text(size_t i) const {
  const VARIANT* value = (*this)[i];
  return value ? VariantText(*value) : std::string("undefined");
}

// Goes through a double, so that numeric strings count and fractions are cut towards zero: "3"
// gives 3 and 2.9 gives 2. An absent argument, NaN, or a value that does not convert, such as
// null, gives the fallback.
int Args::Int(size_t i, int otherwise) const {
  const VARIANT* value = (*this)[i];
  Variant number;
  if (!value || FAILED(VariantChangeType(number.Out(), const_cast<VARIANT*>(value), 0, VT_R8)) || std::isnan(number.v.dblVal))
    return otherwise;
  // Casting a double outside the range of int is undefined in C++, so it is clamped first: 1e10
  // gives 2147483647.
  return static_cast<int>(std::clamp(number.v.dblVal, -2147483648.0, 2147483647.0));
}

// Both strings pass to the caller with the EXCEPINFO, and the caller frees them. Without an
// EXCEPINFO the call still fails, just without a message.
HRESULT ThrowScriptError(EXCEPINFO* exception, std::string_view message) {
  if (exception) {
    *exception = EXCEPINFO{};
    // An EXCEPINFO carries either wCode or scode. The reset above leaves wCode zero, which makes
    // scode the one that counts.
    exception->scode = E_FAIL;
    std::wstring wide = WideText(message);
    exception->bstrDescription = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    exception->bstrSource = SysAllocString(L"stand-in engine");
  }
  return DISP_E_EXCEPTION;
}

// ---- HostObject ----------------------------------------------------------

HostObject::HostObject(ScriptContext* context) : context_(context) { context_->AddRef(); }
// Runs after the destructors of derived classes, which can therefore still use context_, as
// RecordFunction's does. The context deletes itself when this was its last reference.
HostObject::~HostObject() { context_->Release(); }

// With a single line of inheritance one pointer serves all three interfaces, so the object has one
// COM identity. The reference added here belongs to the caller.
HRESULT HostObject::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(IDispatchEx)) {
    *object = static_cast<IDispatchEx*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// A plain counter, not an atomic one: the object has to stay on the thread of its script engine.
ULONG HostObject::AddRef() { return ++references_; }

ULONG HostObject::Release() {
  // The count is copied out first, because the member no longer exists once the object is deleted.
  ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT HostObject::GetTypeInfoCount(UINT* count) {
  // Zero tells the engine that there is no type information, so members have to be found by name.
  if (count) *count = 0;
  return S_OK;
}

HRESULT HostObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

// The first name is the member, and further names would be named parameters, which no host method
// has. With two names and a known first, ids[0] is valid, ids[1] is DISPID_UNKNOWN and the call
// reports DISP_E_UNKNOWNNAME.
HRESULT HostObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids || count == 0) return E_INVALIDARG;
  BSTR name = SysAllocString(names[0]);
  // fdexNameEnsure is left out on purpose: asking for a name this way must not create an expando.
  HRESULT result = GetDispID(name, fdexNameCaseSensitive, &ids[0]);
  SysFreeString(name);
  for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  return count > 1 && SUCCEEDED(result) ? DISP_E_UNKNOWNNAME : result;
}

HRESULT HostObject::Invoke(DISPID id, REFIID, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, UINT*) {
  // Both call paths end in InvokeEx, so the rules for members and expandos live in one place.
  // There is no service provider to pass on here.
  return InvokeEx(id, lcid, flags, params, result, exception, nullptr);
}

// Looks in the member table, then among the dynamic names, then among the expandos. Ids of table
// members are the index plus one, because 0 is DISPID_VALUE, the object itself. Names are compared
// with case, whatever the flags say.
HRESULT HostObject::GetDispID(BSTR name, DWORD flags, DISPID* id) {
  if (!id) return E_POINTER;
  std::wstring_view wanted(name ? name : L"", name ? SysStringLen(name) : 0);
  std::span<const Member> members = Members();
  for (size_t i = 0; i < members.size(); ++i)
    if (wanted == members[i].name) {
      *id = static_cast<DISPID>(i + 1);
      return S_OK;
    }
  // Asked before the expandos, with the flags: on the window, a new name is thus created among the
  // script globals and not as an expando that a plain x would not find.
  if (FindDynamic(wanted, flags, id)) return S_OK;
  for (size_t i = 0; i < expandos_.size(); ++i)
    if (expandos_[i].first == wanted) {
      *id = kExpandoBase + static_cast<DISPID>(i);
      return S_OK;
    }
  // The flag comes with an assignment to a name that does not exist yet. The slot starts as
  // undefined and the put that follows fills it. Slots are not removed, so an id handed out stays
  // valid for the object's life.
  if (flags & fdexNameEnsure) {
    expandos_.emplace_back(std::wstring(wanted), Variant());
    *id = kExpandoBase + static_cast<DISPID>(expandos_.size() - 1);
    return S_OK;
  }
  *id = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

namespace {

// A method read as a value (`var f = document.getElementById`): calling it
// calls the method of its object.
class MethodObject : public HostObject {
 public:
  // Holding the owner by reference lets the method be called after the script has dropped the
  // object it was read from.
  MethodObject(ScriptContext* context, HostObject* owner, size_t index)
      : HostObject(context), owner_(owner), index_(index) {}

 protected:
  std::span<const Member> Members() const override { return {}; }
  // The this object of the call is ignored. After `var f = document.getElementById`, f("a") still
  // searches the document.
  HRESULT CallSelf(const Args& args, IDispatch*, VARIANT* result, EXCEPINFO* exception) override {
    return owner_->CallMember(index_, args, result, exception);
  }

 private:
  Com<HostObject> owner_;
  size_t index_;
};

// The value a property put gives: the argument named DISPID_PROPERTYPUT.
const VARIANT* PutValue(const DISPPARAMS* params) {
  // A put normally marks its value with DISPID_PROPERTYPUT. When nothing is marked, the first
  // entry of the array is taken, and null means there is no argument at all.
  if (!params || params->cArgs == 0) return nullptr;
  for (UINT i = 0; i < params->cNamedArgs; ++i)
    if (params->rgdispidNamedArgs[i] == DISPID_PROPERTYPUT) return &params->rgvarg[i];
  return &params->rgvarg[0];
}

// Callers through IDispatchEx may pass the this object as an argument named DISPID_THIS. The
// result is borrowed from the arguments and lasts as long as they do.
IDispatch* ThisOf(const DISPPARAMS* params) {
  for (UINT i = 0; params && i < params->cNamedArgs; ++i)
    if (params->rgdispidNamedArgs[i] == DISPID_THIS) return VariantObject(params->rgvarg[i]);
  return nullptr;
}

// Calls a script value as a function, as `value(args)` does.
HRESULT CallValue(ScriptContext* context, const VARIANT& value, const Args& args, VARIANT* result,
                  EXCEPINFO* exception) {
  IDispatch* function = VariantObject(value);
  if (!function) return ThrowScriptError(exception, "The value is not a function.");
  // The arguments are copied into call order, first one first, which is the order
  // ScriptContext::Call takes. The index stays below size(), so no element is null.
  std::vector<Variant> values;
  for (size_t i = 0; i < args.size(); ++i) values.emplace_back(*args[i]);
  Variant out;
  // A script error inside the function goes to the console through Call. The caller gets undefined
  // and success, not a second exception.
  context->Call(function, nullptr, values, out.Out());
  out.MoveTo(result);
  return S_OK;
}

}  // namespace

HRESULT HostObject::InvokeEx(DISPID id, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                             EXCEPINFO* exception, IServiceProvider* caller) {
  DISPPARAMS none{};
  if (!params) params = &none;
  Args args(params);
  // Results gather here and reach the caller on success alone, so a failed call leaves the
  // caller's VARIANT as it was.
  Variant out;
  HRESULT status = DISP_E_MEMBERNOTFOUND;
  std::span<const Member> members = Members();
  const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
  if (id == DISPID_VALUE) {
    if (flags & DISPATCH_METHOD)
      status = CallSelf(args, ThisOf(params), out.Out(), exception);
    else if (flags & DISPATCH_PROPERTYGET) {
      out = TextVariant("[object Object]");
      status = S_OK;
    }
  } else if (id >= 1 && static_cast<size_t>(id) <= members.size()) {
    size_t index = static_cast<size_t>(id - 1);
    if (put) {
      const VARIANT* value = PutValue(params);
      // Assigning to a method, or a put without a value, is accepted and ignored, so the script
      // does not stop on it.
      status = members[index].method || !value ? S_OK : Put(index, *value);
    } else if (members[index].method) {
      // A call whose result is used may carry the method and the get flag together, so the method
      // flag is tested first. Otherwise the script would get the function object and not its
      // result.
      if (flags & DISPATCH_METHOD) {
        status = Call(index, args, out.Out(), exception);
      } else if (flags & DISPATCH_PROPERTYGET) {
        // The new object starts with one reference, which the temporary Com takes over and drops
        // at the end of the statement. The one added by DispatchVariant keeps it alive in out.
        out = DispatchVariant(Com<HostObject>::Adopt(new MethodObject(context_, this, index)).get());
        status = S_OK;
      }
    } else if (flags & DISPATCH_PROPERTYGET) {
      status = Get(index, out.Out());
    } else if (flags & DISPATCH_METHOD) {
      // A property called like a method: its value is read first and then called as a function,
      // without a this object.
      Variant function;
      status = Get(index, function.Out());
      if (SUCCEEDED(status)) status = CallValue(context_, function.v, args, out.Out(), exception);
    }
  } else if (id >= kExpandoBase && static_cast<size_t>(id - kExpandoBase) < expandos_.size()) {
    // This reference is good only until expandos_ grows, since the vector may then move its
    // elements.
    Variant& slot = expandos_[id - kExpandoBase].second;
    if (put) {
      if (const VARIANT* value = PutValue(params)) slot = Variant(*value);
      status = S_OK;
    } else if (flags & DISPATCH_PROPERTYGET) {
      out = slot;
      status = S_OK;
    } else if (flags & DISPATCH_METHOD) {
      // The function is copied out of its slot, because the script it runs may add expandos or
      // overwrite this very one during the call.
      Variant function = slot;
      status = CallValue(context_, function.v, args, out.Out(), exception);
    }
  } else {
    // The dynamic handler writes straight to the caller's result, so the move from out below must
    // not follow it.
    return InvokeDynamic(id, lcid, flags, params, result, exception, caller);
  }
  if (SUCCEEDED(status)) out.MoveTo(result);
  return status;
}

// The public way to Call, which is protected: MethodObject could not reach it through a pointer to
// another HostObject.
HRESULT HostObject::CallMember(size_t index, const Args& args, VARIANT* result, EXCEPINFO* exception) {
  return Call(index, args, result, exception);
}

HRESULT HostObject::Get(size_t, VARIANT*) { return DISP_E_MEMBERNOTFOUND; }
// Success without effect: a write to a property that a class does not handle is silently dropped.
HRESULT HostObject::Put(size_t, const VARIANT&) { return S_OK; }
HRESULT HostObject::Call(size_t, const Args&, VARIANT*, EXCEPINFO*) { return DISP_E_MEMBERNOTFOUND; }
HRESULT HostObject::CallSelf(const Args&, IDispatch*, VARIANT*, EXCEPINFO* exception) {
  // Reached when a script calls an object that has no CallSelf of its own, such as the document.
  // The script sees it as an exception it can catch.
  return ThrowScriptError(exception, "The object is not a function.");
}
bool HostObject::FindDynamic(std::wstring_view, DWORD, DISPID*) { return false; }
HRESULT HostObject::InvokeDynamic(DISPID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, IServiceProvider*) {
  return DISP_E_MEMBERNOTFOUND;
}

// ---- EventTarget ---------------------------------------------------------

IDispatch* EventTarget::PropertyHandler(std::string_view type) const {
  // Null has two meanings here: no handler was set, or the property was set to something that is
  // not an object. PropertyHandlerSet tells the two apart.
  auto found = handlers_.find(type);
  return found == handlers_.end() ? nullptr : found->second.get();
}

void EventTarget::SetPropertyHandler(std::string_view type, const VARIANT& value) {
  // The entry is stored even when the value is no object. After `element.onclick = null` the type
  // is present with a null handler, which keeps Dispatch from falling back to the onclick
  // attribute.
  handlers_[std::string(type)] = Com<IDispatch>(VariantObject(value));
}

Variant EventTarget::PropertyHandlerValue(std::string_view type) const {
  return DispatchVariant(PropertyHandler(type));
}

// Listeners are told apart by type and object pointer, and they run in the order they were added.
// A value that is not an object arrives as null and is ignored.
void EventTarget::AddListener(std::string_view type, IDispatch* listener) {
  if (!listener) return;
  for (const auto& [listenerType, existing] : listeners_)
    if (listenerType == type && existing.get() == listener) return;  // added once, as the DOM does
  listeners_.emplace_back(std::string(type), Com<IDispatch>(listener));
}

void EventTarget::RemoveListener(std::string_view type, IDispatch* listener) {
  std::erase_if(listeners_, [&](const auto& entry) { return entry.first == type && entry.second.get() == listener; });
}

// A property that was set to null has no handler and does not count, so such a target stays off
// the path unless it has listeners.
bool EventTarget::HasHandlers(std::string_view type) const {
  return PropertyHandler(type) ||
         std::any_of(listeners_.begin(), listeners_.end(), [&](const auto& entry) { return entry.first == type; });
}

// Returns a copy with references of its own. A listener may add or remove listeners while Dispatch
// walks the list, and neither the walk nor the running function is disturbed.
std::vector<Com<IDispatch>> EventTarget::Listeners(std::string_view type) const {
  std::vector<Com<IDispatch>> found;
  for (const auto& [listenerType, listener] : listeners_)
    if (listenerType == type) found.push_back(listener);
  return found;
}

// Script functions can hold on to the very objects they are attached to. Letting go of them here
// breaks such cycles, which reference counts alone would keep alive.
void EventTarget::DropHandlers() {
  handlers_.clear();
  listeners_.clear();
}

namespace {

// addEventListener(type, listener) and removeEventListener, shared by every target.
HRESULT ListenerCall(EventTarget& target, bool add, const Args& args) {
  // Null with fewer than two arguments: the call is then ignored. A third argument is not read, so
  // there is no separate capture phase.
  const VARIANT* listener = args[1];
  if (!listener) return S_OK;
  if (add)
    target.AddListener(args.Text(0), VariantObject(*listener));
  else
    target.RemoveListener(args.Text(0), VariantObject(*listener));
  return S_OK;
}

// The event of an on<type> property name ("onclick" -> "click").
constexpr std::string_view EventOfHandler(const wchar_t* name) {
  // A new on... member of an element needs a line here as well. Without one its handler would be
  // kept under the empty type, together with those of other unlisted names.
  std::wstring_view wide(name);
  if (wide == L"onclick") return "click";
  if (wide == L"onfocus") return "focus";
  if (wide == L"onblur") return "blur";
  if (wide == L"oninput") return "input";
  if (wide == L"onkeydown") return "keydown";
  if (wide == L"onload") return "load";
  return "";
}

// ---- Lists, style, console, navigator, events ----------------------------

class NodeListObject : public HostObject {
 public:
  // The list is a snapshot: elements added to the page later do not appear in it, and its
  // references keep the wrappers alive even when their elements have gone.
  NodeListObject(ScriptContext* context, std::vector<Com<EventTarget>> items)
      : HostObject(context), items_(std::move(items)) {}

 protected:
  std::span<const Member> Members() const override {
    static constexpr Member kMembers[] = {{L"length", false}, {L"item", true}};
    return kMembers;
  }
  HRESULT Get(size_t, VARIANT* result) override {
    Variant length = IntVariant(static_cast<int>(items_.size()));
    length.MoveTo(result);
    return S_OK;
  }
  HRESULT Call(size_t, const Args& args, VARIANT* result, EXCEPINFO*) override {
    // item is the one method, so the index needs no test. Without an argument the position is -1,
    // which gives null.
    Variant item = Item(args.Int(0, -1));
    item.MoveTo(result);
    return S_OK;
  }
  bool FindDynamic(std::wstring_view name, DWORD, DISPID* id) override {
    // Nine digits at most keep the id in range: 999999999 plus kDynamicBase still fits a 32-bit
    // DISPID. The length of the list is not checked here but on reading.
    if (name.empty() || name.size() > 9 || !std::all_of(name.begin(), name.end(), iswdigit)) return false;
    *id = kDynamicBase + static_cast<DISPID>(std::wcstol(std::wstring(name).c_str(), nullptr, 10));
    return true;
  }
  HRESULT InvokeDynamic(DISPID id, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                        IServiceProvider*) override {
    // Entries can be read but not assigned or called through the list. In a list of three, list[7]
    // gets the id 0x20007 and then reads as undefined.
    if (id < kDynamicBase || !(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
    Variant item = Item(id - kDynamicBase);
    if (item.v.vt == VT_NULL) item = Variant();  // list[n] beyond the end is undefined
    item.MoveTo(result);
    return S_OK;
  }

 private:
  Variant Item(int index) const {
    // Covers both ends, so the -1 of a missing argument and a position past the last element give
    // null, as the DOM's item() does.
    if (index < 0 || static_cast<size_t>(index) >= items_.size()) return NullVariant();
    return DispatchVariant(items_[index].get());
  }

  std::vector<Com<EventTarget>> items_;
};

// The elements named tag ("*": all) below root, in document order.
Com<HostObject> ElementsByTag(ScriptContext* context, Node* root, std::string tag) {
  std::vector<Com<EventTarget>> items;
  // Lets getElementsByTagName("DIV") find nodes whose name is kept as "div".
  tag = AsciiLower(tag);
  if (root)
    ForEachNode(*root, [&](Node& node) {
      // The root itself is left out: the list holds descendants alone. Wrap makes a wrapper for
      // each match that scripts have not met before.
      if (&node != root && node.IsElement() && (tag == "*" || node.name == tag)) items.push_back(context->Wrap(&node));
      return true;
    });
  return Com<HostObject>::Adopt(new NodeListObject(context, std::move(items)));
}

// The declarations of a style attribute, in order.
using Declarations = std::vector<std::pair<std::string, std::string>>;

// "Color: red; margin:0" gives (color, red) and (margin, 0): names are lowered, values are only
// trimmed. Duplicates stay in the list in their order.
Declarations ParseDeclarations(std::string_view text) {
  Declarations declarations;
  while (!text.empty()) {
    // find gives npos for a last declaration without a semicolon, and the min turns that into the
    // rest of the text. The min two lines down likewise keeps the removal from going past the end.
    size_t end = std::min(text.find(';'), text.size());
    std::string_view item = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    // The first colon ends the name, so later ones stay in the value: "background: url(a:b)" keeps
    // "url(a:b)". Pieces without a colon are dropped.
    size_t colon = item.find(':');
    if (colon == std::string_view::npos) continue;
    std::string name = AsciiLower(TrimAscii(item.substr(0, colon)));
    if (!name.empty()) declarations.emplace_back(name, std::string(TrimAscii(item.substr(colon + 1))));
  }
  return declarations;
}

// The two pairs (color, red) and (margin, 0) become "color: red; margin: 0;". No declarations give
// an empty text.
std::string SerializeDeclarations(const Declarations& declarations) {
  std::string text;
  for (const auto& [name, value] : declarations) {
    if (!text.empty()) text += ' ';
    text += name + ": " + value + ";";
  }
  return text;
}

// element.style: the element's style attribute, one property at a time.
class StyleObject : public HostObject {
 public:
  // The wrapper is held, not the node, so a style object kept by a script notices when its element
  // has gone: node() is then null.
  StyleObject(ScriptContext* context, Com<EventTarget> element) : HostObject(context), element_(std::move(element)) {}

 protected:
  // Script names and the CSS properties they stand for; cssText is the whole attribute.
  static constexpr std::pair<Member, const char*> kProperties[] = {
      {{L"cssText", false}, ""},
      {{L"display", false}, "display"},
      {{L"color", false}, "color"},
      {{L"backgroundColor", false}, "background-color"},
      {{L"background", false}, "background"},
      {{L"fontSize", false}, "font-size"},
      {{L"fontWeight", false}, "font-weight"},
      {{L"margin", false}, "margin"},
      {{L"padding", false}, "padding"},
      {{L"textAlign", false}, "text-align"},
      {{L"overflow", false}, "overflow"},
      {{L"width", false}, "width"},
      {{L"height", false}, "height"},
  };
  std::span<const Member> Members() const override {
    // Built once from kProperties and kept for the life of the program, because the returned span
    // points into it. The order is the same, so a member index also selects the CSS name.
    static const auto kMembers = [] {
      std::vector<Member> members;
      for (const auto& property : kProperties) members.push_back(property.first);
      return members;
    }();
    return kMembers;
  }

  HRESULT Get(size_t index, VARIANT* result) override {
    Node* node = element_.get()->node();
    const std::string* attribute = node ? node->Attribute("style") : nullptr;
    std::string text;
    if (attribute && index == 0) text = *attribute;
    // The loop runs to the end on purpose: of several declarations of one property the last wins,
    // as in CSS. A property that is not declared reads as an empty string.
    if (attribute && index > 0)
      for (const auto& [name, value] : ParseDeclarations(*attribute))
        if (name == kProperties[index].second) text = value;
    Variant value = TextVariant(text);
    value.MoveTo(result);
    return S_OK;
  }

  HRESULT Put(size_t index, const VARIANT& value) override {
    Node* node = element_.get()->node();
    // With the element gone or the context closed there is nothing to change, and the script's
    // assignment passes without an error.
    if (!node || !context_->view()) return S_OK;
    // null and undefined count as empty text, which removes the property below.
    std::string text = value.vt == VT_NULL || value.vt == VT_EMPTY ? std::string() : std::string(TrimAscii(VariantText(value)));
    if (index == 0) {
      node->SetAttribute("style", text);
    } else {
      const std::string* attribute = node->Attribute("style");
      Declarations declarations = ParseDeclarations(attribute ? *attribute : "");
      std::string_view property = kProperties[index].second;
      // The old declarations go and the new one is added at the end, where it overrides earlier
      // ones. Setting color to blue in "color: red; margin: 0" gives "margin: 0; color: blue;".
      std::erase_if(declarations, [&](const auto& declaration) { return declaration.first == property; });
      if (!text.empty()) declarations.emplace_back(property, text);
      node->SetAttribute("style", SerializeDeclarations(declarations));
    }
    context_->DocumentChanged();
    return S_OK;
  }

 private:
  Com<EventTarget> element_;
};

// The methods do the same work and differ in the level that kMethods pairs with each name, so a
// new one takes just a row in that table.
class ConsoleObject : public HostObject {
 public:
  using HostObject::HostObject;

 protected:
  // Method and console level of each member.
  static constexpr std::pair<Member, int> kMethods[] = {
      {{L"log", true}, WKE_CONSOLE_LOG},     {{L"info", true}, WKE_CONSOLE_INFO},
      {{L"warn", true}, WKE_CONSOLE_WARNING}, {{L"error", true}, WKE_CONSOLE_ERROR},
      {{L"debug", true}, WKE_CONSOLE_DEBUG},
  };
  std::span<const Member> Members() const override {
    static const auto kMembers = [] {
      std::vector<Member> members;
      for (const auto& method : kMethods) members.push_back(method.first);
      return members;
    }();
    return kMembers;
  }
  HRESULT Call(size_t index, const Args& args, VARIANT*, EXCEPINFO*) override {
    // The arguments are joined by single spaces: log("a", 1) sends "a 1". Without arguments an
    // empty message goes out.
    std::string message;
    for (size_t i = 0; i < args.size(); ++i) {
      if (i) message += ' ';
      message += args.Text(i);
    }
    context_->Console(kMethods[index].second, message);
    return S_OK;
  }
};

class NavigatorObject : public HostObject {
 public:
  using HostObject::HostObject;

 protected:
  enum { kPlatform, kUserAgent, kAppName };
  std::span<const Member> Members() const override {
    static constexpr Member kMembers[] = {{L"platform", false}, {L"userAgent", false}, {L"appName", false}};
    return kMembers;
  }
  HRESULT Get(size_t index, VARIANT* result) override {
    // Null once the context has closed. The view's own values then read as empty strings, while
    // appName needs no view and keeps its answer.
    wkeWebView view = context_->view();
    std::string text;
    if (index == kAppName) {
      text = "Netscape";
    } else if (view && index == kUserAgent) {
      text = view->userAgent;
    } else if (view) {
      // A device parameter set on the view takes precedence, and "Win32" is the answer when there
      // is none.
      auto found = view->deviceParameters.find(std::string_view("navigator.platform"));
      text = found == view->deviceParameters.end() ? "Win32" : found->second.text;
    }
    Variant value = TextVariant(text);
    value.MoveTo(result);
    return S_OK;
  }
};

// One object serves a whole dispatch: the handlers along the path share it, so a cancel or stop by
// one of them is seen by the later ones and by Dispatch.
class EventObject : public HostObject {
 public:
  EventObject(ScriptContext* context, std::string type, IDispatch* target, unsigned keyCode)
      : HostObject(context), type_(std::move(type)), target_(target), keyCode_(keyCode) {}

  // Dispatch sets this before it runs the handlers of each target on the path. target_ stays the
  // same throughout.
  void SetCurrentTarget(IDispatch* target) { current_ = Com<IDispatch>(target); }
  void PreventDefault() { prevented_ = true; }
  bool prevented() const { return prevented_; }
  bool stopped() const { return stopped_; }

 protected:
  enum { kType, kTarget, kCurrentTarget, kKeyCode, kWhich, kDefaultPrevented, kReturnValue, kPreventDefault,
         kStopPropagation };
  std::span<const Member> Members() const override {
    static constexpr Member kMembers[] = {
        {L"type", false},    {L"target", false},           {L"currentTarget", false},
        {L"keyCode", false}, {L"which", false},            {L"defaultPrevented", false},
        {L"returnValue", false}, {L"preventDefault", true}, {L"stopPropagation", true},
    };
    return kMembers;
  }
  HRESULT Get(size_t index, VARIANT* result) override {
    Variant value;
    switch (index) {
      case kType: value = TextVariant(type_); break;
      case kTarget: value = DispatchVariant(target_.get()); break;
      case kCurrentTarget: value = DispatchVariant(current_.get()); break;
      case kKeyCode:
      // Both names give the same code, which is 0 for events raised without a key.
      case kWhich: value = IntVariant(static_cast<int>(keyCode_)); break;
      case kDefaultPrevented: value = BoolVariant(prevented_); break;
      // returnValue is the opposite of defaultPrevented, so it reads true until a handler cancels.
      case kReturnValue: value = BoolVariant(!prevented_); break;
    }
    value.MoveTo(result);
    return S_OK;
  }
  HRESULT Put(size_t index, const VARIANT& value) override {
    // Only the boolean false cancels. Writing true later does not take a cancel back.
    if (index == kReturnValue && value.vt == VT_BOOL && !value.boolVal) prevented_ = true;
    return S_OK;
  }
  HRESULT Call(size_t index, const Args&, VARIANT*, EXCEPINFO*) override {
    if (index == kPreventDefault) prevented_ = true;
    // Dispatch looks at this between targets, so the other listeners of the current target still
    // run.
    if (index == kStopPropagation) stopped_ = true;
    return S_OK;
  }

 private:
  std::string type_;
  Com<IDispatch> target_;
  Com<IDispatch> current_;
  unsigned keyCode_;
  bool prevented_ = false;
  bool stopped_ = false;
};

}  // namespace

// ---- Elements ------------------------------------------------------------

class ElementObject : public EventTarget {
 public:
  ElementObject(ScriptContext* context, Node* node) : EventTarget(context), node_(node) {}
  Node* node() const override { return node_; }
  // The node pointer does not own the element, so it has to be cleared before the node is
  // destroyed. The methods check for null and then do nothing or give an empty answer.
  void Detach() { node_ = nullptr; }

 protected:
  enum {
    kTagName, kId, kClassName, kInnerHtml, kOuterHtml, kTextContent, kInnerText, kValue, kStyle, kParentNode,
    kGetAttribute, kSetAttribute, kGetElementsByTagName, kAddEventListener, kRemoveEventListener, kFocus, kClick,
    kOnClick, kOnFocus, kOnBlur, kOnInput, kOnKeyDown, kOnLoad,
  };
  std::span<const Member> Members() const override {
    static constexpr Member kMembers[] = {
        {L"tagName", false},     {L"id", false},          {L"className", false},
        {L"innerHTML", false},   {L"outerHTML", false},   {L"textContent", false},
        {L"innerText", false},   {L"value", false},       {L"style", false},
        {L"parentNode", false},  {L"getAttribute", true}, {L"setAttribute", true},
        {L"getElementsByTagName", true}, {L"addEventListener", true}, {L"removeEventListener", true},
        {L"focus", true},        {L"click", true},        {L"onclick", false},
        {L"onfocus", false},     {L"onblur", false},      {L"oninput", false},
        {L"onkeydown", false},   {L"onload", false},
    };
    return kMembers;
  }

  HRESULT Get(size_t index, VARIANT* result) override {
    Variant value;
    // The handler properties stand last in the enum and in the table, so one comparison finds
    // them. Both lists must keep the same order. This branch needs no node and works for a
    // detached element too.
    if (index >= kOnClick) {
      value = PropertyHandlerValue(EventOfHandler(Members()[index].name));
    } else if (node_) {
      switch (index) {
        case kTagName: value = TextVariant(UpperAscii(node_->name)); break;
        case kId: value = TextVariant(AttributeText("id")); break;
        case kClassName: value = TextVariant(AttributeText("class")); break;
        case kInnerHtml: value = TextVariant(InnerHtml(*node_)); break;
        case kOuterHtml: value = TextVariant(OuterHtml(*node_)); break;
        case kTextContent:
        case kInnerText: value = TextVariant(node_->TextContent()); break;
        case kValue:
          // What the user typed into a control is kept apart from its value attribute, so controls
          // are read from that state and other elements from the attribute.
          value = IsControl() ? TextVariant(ControlValue(*node_)) : TextVariant(AttributeText("value"));
          break;
        case kStyle:
          value = DispatchVariant(Com<HostObject>::Adopt(new StyleObject(context_, Com<EventTarget>(this))).get());
          break;
        case kParentNode: value = ParentValue(); break;
      }
    }
    // For a detached element nothing was filled in, so its properties other than the handlers read
    // as undefined.
    value.MoveTo(result);
    return S_OK;
  }

  HRESULT Put(size_t index, const VARIANT& value) override {
    // Comes before the node check, so handlers can be set whatever has become of the element or
    // the view.
    if (index >= kOnClick) {
      SetPropertyHandler(EventOfHandler(Members()[index].name), value);
      return S_OK;
    }
    if (!node_ || !context_->view()) return S_OK;
    std::string text = VariantText(value);
    switch (index) {
      case kId: node_->SetAttribute("id", text); break;
      case kClassName: node_->SetAttribute("class", text); break;
      // The element's name goes to the parser as the context, since HTML parses differently by
      // container: "<td>" is a cell inside a tr but not inside a div.
      case kInnerHtml: ReplaceChildren(ParseHtmlFragment(text, node_->name)); break;
      case kOuterHtml: ReplaceSelf(text); break;
      case kTextContent:
      case kInnerText: {
        std::vector<std::unique_ptr<Node>> nodes;
        // Empty text leaves the element without children, not with an empty text node.
        if (!text.empty()) nodes.push_back(MakeText(text));
        ReplaceChildren(std::move(nodes));
        break;
      }
      case kValue:
        if (IsControl())
          ControlValue(*node_) = text;
        else
          node_->SetAttribute("value", text);
        break;
      // Returning here also skips DocumentChanged, so writing to tagName, style or parentNode
      // costs no restyle.
      default: return S_OK;  // read-only
    }
    context_->DocumentChanged();
    return S_OK;
  }

  HRESULT Call(size_t index, const Args& args, VARIANT* result, EXCEPINFO*) override {
    Variant value;
    switch (index) {
      case kGetAttribute: {
        // Names are lowered as HTML does, so getAttribute("ID") finds id. A missing attribute
        // gives null, which scripts can tell from an empty one.
        const std::string* attribute = node_ ? node_->Attribute(AsciiLower(args.Text(0))) : nullptr;
        value = attribute ? TextVariant(*attribute) : NullVariant();
        break;
      }
      case kSetAttribute:
        if (node_ && context_->view()) {
          node_->SetAttribute(AsciiLower(args.Text(0)), args.Text(1));
          context_->DocumentChanged();
        }
        break;
      // A detached element passes a null node, for which ElementsByTag returns an empty list.
      case kGetElementsByTagName: value = DispatchVariant(ElementsByTag(context_, node_, args.Text(0)).get()); break;
      case kAddEventListener:
      case kRemoveEventListener: ListenerCall(*this, index == kAddEventListener, args); break;
      case kFocus: Focus(); break;
      case kClick:
        if (node_) context_->Dispatch(node_, "click", 0);
        break;
    }
    value.MoveTo(result);
    return S_OK;
  }

 private:
  // Needs a live node: callers check node_ first. A missing attribute reads as an empty string
  // here, unlike in getAttribute.
  std::string AttributeText(std::string_view name) const {
    const std::string* attribute = node_->Attribute(name);
    return attribute ? *attribute : std::string();
  }

  bool IsControl() const { return node_->IsElement("input") || node_->IsElement("textarea"); }

  Variant ParentValue() const {
    Node* parent = node_->parent;
    if (!parent) return NullVariant();
    // The document node has its own script object, so it must not go through Wrap, which makes
    // element wrappers.
    if (parent->type == Node::Type::Document) return DispatchVariant(context_->documentObject());
    return DispatchVariant(context_->Wrap(parent).get());
  }

  void ReplaceChildren(std::vector<std::unique_ptr<Node>> nodes) {
    // Must come before the children are cleared: the context has to find the wrappers below each
    // child and detach them while the nodes still exist.
    for (auto& child : node_->children) context_->RemovingSubtree(*child);
    node_->children.clear();
    for (auto& child : nodes) node_->AppendChild(std::move(child));
  }

  // outerHTML = text: the parsed nodes take the element's place.
  void ReplaceSelf(const std::string& text) {
    // Kept in a local, because node_ becomes null when RemovingSubtree detaches this wrapper, and
    // the parent still has to be told which child to remove.
    Node* self = node_;
    Node* parent = self->parent;
    // The root element and an element without a parent cannot be replaced, and the assignment then
    // changes nothing.
    if (!parent || parent->type == Node::Type::Document) return;
    // Inserting each node before the old element, while that is still in place, keeps them in
    // source order at its position.
    for (auto& child : ParseHtmlFragment(text, parent->name)) parent->InsertBefore(std::move(child), self);
    context_->RemovingSubtree(*self);  // detaches this wrapper too
    parent->RemoveChild(self);
  }

  // element.focus(): the focus moves as a click would move it, with its events.
  void Focus() {
    wkeWebView view = context_->view();
    if (!node_ || !view) return;
    Page& page = view->page;
    // Layout is brought up to date with the current size of the view before the focus moves.
    page.EnsureLayout(view->surface.width(), view->surface.height(), SharedFonts());
    Events events = page.interaction().Focus(node_);
    if (events.repaint) {
      view->surface.InvalidateAll();
      SchedulePaint(view);
    }
    // blur goes out before focus. A blur handler may close the context, so the view is asked for
    // again before the second event.
    if (events.blurred) context_->Dispatch(const_cast<Node*>(events.blurred), "blur", 0);
    if (events.focused && context_->view()) context_->Dispatch(const_cast<Node*>(events.focused), "focus", 0);
  }

  // Not owned: the tree owns the node. Null once the element has left the document.
  Node* node_;
};

Com<EventTarget> MakeElementObject(ScriptContext* context, Node* node) {
  // A new object starts with a count of one. Adopt takes that over, where the plain constructor
  // would add a second reference and leak the object.
  return Com<EventTarget>::Adopt(new ElementObject(context, node));
}

void DetachElementObject(EventTarget* element) {
  // The cast is unchecked: the argument must come from MakeElementObject, never be the window or
  // the document.
  static_cast<ElementObject*>(element)->Detach();
  element->DropHandlers();
}

// ---- Window and document -------------------------------------------------

namespace {

class WindowObject : public EventTarget {
 public:
  using EventTarget::EventTarget;

 protected:
  enum {
    kWindow, kSelf, kDocument, kNavigator, kConsole, kOnLoad, kAlert, kConfirm, kPrompt, kOpen, kAddEventListener,
    kRemoveEventListener,
  };
  std::span<const Member> Members() const override {
    static constexpr Member kMembers[] = {
        {L"window", false}, {L"self", false},   {L"document", false}, {L"navigator", false},
        {L"console", false}, {L"onload", false}, {L"alert", true},     {L"confirm", true},
        {L"prompt", true},  {L"open", true},    {L"addEventListener", true}, {L"removeEventListener", true},
    };
    return kMembers;
  }

  HRESULT Get(size_t index, VARIANT* result) override {
    Variant value;
    switch (index) {
      case kWindow:
      case kSelf: value = DispatchVariant(this); break;
      case kDocument: value = DispatchVariant(context_->documentObject()); break;
      case kNavigator:
        // Made on first use and kept, so that properties a script adds to navigator are still
        // there at the next read. The console below works the same way.
        if (!navigator_) navigator_ = Com<HostObject>::Adopt(new NavigatorObject(context_));
        value = DispatchVariant(navigator_.get());
        break;
      case kConsole:
        if (!console_) console_ = Com<HostObject>::Adopt(new ConsoleObject(context_));
        value = DispatchVariant(console_.get());
        break;
      case kOnLoad: value = PropertyHandlerValue("load"); break;
    }
    value.MoveTo(result);
    return S_OK;
  }

  HRESULT Put(size_t index, const VARIANT& value) override {
    if (index == kOnLoad) SetPropertyHandler("load", value);
    return S_OK;
  }

  HRESULT Call(size_t index, const Args& args, VARIANT* result, EXCEPINFO*) override {
    wkeWebView view = context_->view();
    Variant value;
    // Listeners belong to the object itself and need no view, so they are handled before the view
    // is asked for.
    if (index == kAddEventListener || index == kRemoveEventListener) {
      ListenerCall(*this, index == kAddEventListener, args);
    } else if (view) {
      ViewFrame frame(view);
      // alert() without an argument shows an empty text, where Args::Text would say "undefined".
      wkeStringObject message{WideText(args.size() ? args.Text(0) : std::string())};
      switch (index) {
        case kAlert: Notify(view, &Handlers::alertBox, &message); break;
        case kConfirm: value = BoolVariant(Ask(view, &Handlers::confirmBox, false, &message)); break;
        case kPrompt: {
          wkeStringObject defaultText{WideText(args.size() > 1 ? args.Text(1) : std::string())};
          wkeStringObject answer;
          bool accepted = Ask(view, &Handlers::promptBox, false, &message, &defaultText, &answer);
          // null marks a cancelled prompt, so a script can tell it from an accepted empty answer.
          value = accepted ? TextVariant(Utf8Text(answer.text)) : NullVariant();
          break;
        }
        case kOpen: value = Open(view, args.size() ? args.Text(0) : std::string()); break;
      }
    }
    value.MoveTo(result);
    return S_OK;
  }

  // Names the table does not have are the scripts' own globals, so that
  // window.x and a global x are the same.
  bool FindDynamic(std::wstring_view name, DWORD flags, DISPID* id) override {
    IDispatchEx* global = context_->global();
    // The global object may come back to this window while it looks a name up. The flag answers
    // "unknown" to that inner question, which would otherwise go round without end.
    if (!global || lookingUp_) return false;
    lookingUp_ = true;
    BSTR wanted = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
    DISPID globalId = DISPID_UNKNOWN;
    // The flags go along, so an assignment to window.x creates the global x, while a plain read of
    // an unknown name fails.
    HRESULT status = global->GetDispID(wanted, flags, &globalId);
    SysFreeString(wanted);
    lookingUp_ = false;
    if (FAILED(status)) return false;
    // The engine's ids can be any number and could clash with the table's, so each gets a position
    // here. If the first global found has the id 5012, it is known outside as kDynamicBase + 0.
    // Entries are not removed, so positions stay valid.
    auto found = std::find(globalIds_.begin(), globalIds_.end(), globalId);
    if (found == globalIds_.end()) found = globalIds_.insert(globalIds_.end(), globalId);
    *id = kDynamicBase + static_cast<DISPID>(found - globalIds_.begin());
    return true;
  }

  HRESULT InvokeDynamic(DISPID id, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                        IServiceProvider* caller) override {
    IDispatchEx* global = context_->global();
    size_t index = static_cast<size_t>(id - kDynamicBase);
    if (!global || id < kDynamicBase || index >= globalIds_.size()) return DISP_E_MEMBERNOTFOUND;
    // The whole call is passed on under the engine's own id, so reads, writes and calls of globals
    // behave as the engine defines them.
    return global->InvokeEx(globalIds_[index], lcid, flags, params, result, exception, caller);
  }

 private:
  // window.open(url): the create-view callback says which view shows it.
  Variant Open(wkeWebView view, const std::string& href) {
    // An empty address opens about:blank. Others are resolved against the page's base, and one
    // that gives no valid URL opens nothing.
    Url target = href.empty() ? ParseUrl("about:blank") : ResolveUrl(view->page.baseUrl(), href);
    if (!target.valid) return NullVariant();
    wkeStringObject url{WideText(target.Serialize())};
    wkeWebView into = Ask(view, &Handlers::createView, wkeWebView{}, int(WKE_NAVIGATION_TYPE_OTHER), &url,
                          static_cast<const void*>(nullptr));
    // The program may decline to name a view, or name one that is already being destroyed. Either
    // way the script gets null.
    if (!into || into->destroyed) return NullVariant();
    LoadRequest request;
    request.url = target;
    request.fromHttpPage = view->page.url().IsHttp();
    Navigate(into, std::move(request));
    // The window is returned only when the page opened into its own view and the context survived
    // the navigation. Another view has a context of its own, whose window cannot be handed over
    // here.
    return into == view && context_->view() ? DispatchVariant(this) : NullVariant();
  }

  Com<HostObject> navigator_;
  Com<HostObject> console_;
  std::vector<DISPID> globalIds_;
  bool lookingUp_ = false;
};

// FindFirstElement for a document that may be gone.
Node* FirstElement(Node* root, std::string_view tag) { return root ? FindFirstElement(*root, tag) : nullptr; }

class DocumentObject : public EventTarget {
 public:
  using EventTarget::EventTarget;

 protected:
  enum { kTitle, kBody, kHead, kDocumentElement, kUrl, kGetElementById, kGetElementsByTagName, kAddEventListener,
         kRemoveEventListener };
  std::span<const Member> Members() const override {
    static constexpr Member kMembers[] = {
        {L"title", false},          {L"body", false},           {L"head", false},
        {L"documentElement", false}, {L"URL", false},           {L"getElementById", true},
        {L"getElementsByTagName", true}, {L"addEventListener", true}, {L"removeEventListener", true},
    };
    return kMembers;
  }

  HRESULT Get(size_t index, VARIANT* result) override {
    // Null after the context has closed. The title and the URL then read as empty strings.
    wkeWebView view = context_->view();
    Node* document = context_->document();
    Variant value;
    switch (index) {
      case kTitle: value = TextVariant(view ? view->page.title() : std::string()); break;
      case kBody: value = ElementValue(FirstElement(document, "body")); break;
      case kHead: value = ElementValue(FirstElement(document, "head")); break;
      case kDocumentElement: value = ElementValue(FirstElement(document, "html")); break;
      case kUrl: value = TextVariant(view ? view->page.url().Serialize() : std::string()); break;
    }
    value.MoveTo(result);
    return S_OK;
  }

  HRESULT Put(size_t index, const VARIANT& value) override {
    // Only the title can be written. Writes to the other properties, URL included, are ignored.
    if (index == kTitle && context_->view()) context_->TitleChanged(VariantText(value));
    return S_OK;
  }

  HRESULT Call(size_t index, const Args& args, VARIANT* result, EXCEPINFO*) override {
    Node* document = context_->document();
    Variant value;
    switch (index) {
      case kGetElementById:
        // Without a document, or without a match, the node is null, and the script gets null
        // through ElementValue.
        value = ElementValue(document ? FindElementById(*document, args.Text(0)) : nullptr);
        break;
      case kGetElementsByTagName: value = DispatchVariant(ElementsByTag(context_, document, args.Text(0)).get()); break;
      case kAddEventListener:
      case kRemoveEventListener: ListenerCall(*this, index == kAddEventListener, args); break;
    }
    value.MoveTo(result);
    return S_OK;
  }

 private:
  // Wrap gives one wrapper per element, so document.body is the same object at each read and keeps
  // its handlers.
  Variant ElementValue(Node* node) const { return DispatchVariant(context_->Wrap(node).get()); }
};

// ---- Functions the program gives to scripts ------------------------------

class NativeFunction : public HostObject {
 public:
  NativeFunction(ScriptContext* context, jsNativeFunction function, void* param)
      : HostObject(context), function_(function), param_(param) {}

 protected:
  std::span<const Member> Members() const override { return {}; }
  HRESULT CallSelf(const Args&, IDispatch*, VARIANT* result, EXCEPINFO*) override {
    // A script may still hold the function after its context has closed. The program is then not
    // called and the result is undefined.
    if (!context_->view()) return S_OK;
    Variant value = context_->FromJs(function_(context_->es(), param_));
    value.MoveTo(result);
    return S_OK;
  }

 private:
  jsNativeFunction function_;
  void* param_;
};

}  // namespace

class RecordFunction : public HostObject {
 public:
  RecordFunction(ScriptContext* context, jsData* data) : HostObject(context), data_(data) {
    // The context keeps a bare pointer, without a reference, so the destructor must take this
    // object off its list again.
    context->AddRecordFunction(this);
  }
  ~RecordFunction() override {
    // Does nothing when the context has already finalized the record on closing. context_ is still
    // good here, since the base destructor releases it later.
    Finalize();
    context_->RemoveRecordFunction(this);
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    // No other class answers this id, which is how RecordOf tells these functions from any other
    // object. The pointer stored is a RecordFunction, as RecordOf expects.
    if (object && iid == kRecordFunctionIid) {
      *object = this;
      AddRef();
      return S_OK;
    }
    return HostObject::QueryInterface(iid, object);
  }

  // Null after finalization, because the program may free its record in the finalize callback.
  jsData* data() const { return finalized_ ? nullptr : data_; }

  void Finalize() {
    if (finalized_) return;
    // Set before the callback, so that a second request arriving while it runs does not call it
    // again.
    finalized_ = true;
    if (data_->finalize) data_->finalize(data_);
  }

 protected:
  std::span<const Member> Members() const override { return {}; }
  HRESULT CallSelf(const Args& args, IDispatch*, VARIANT* result, EXCEPINFO*) override {
    // A finalized record must not be touched, which is why that is tested before its fields are
    // read. The call then gives undefined.
    if (finalized_ || !data_->callAsFunction || !context_->view()) return S_OK;
    // ToJs puts the function into a slot of the context's value table. Keeping the handle avoids a
    // new slot for each call; the slot in turn holds the function until the context closes.
    if (!self_) self_ = context_->ToJs(DispatchVariant(this).v);
    std::vector<jsValue> values;
    for (size_t i = 0; i < args.size(); ++i) values.push_back(context_->ToJs(*args[i]));
    // The array of arguments is valid only during the callback. The handles in it last longer, as
    // the value table keeps what they stand for.
    jsValue answer = data_->callAsFunction(context_->es(), self_, values.data(), static_cast<int>(values.size()));
    Variant value = context_->FromJs(answer);
    value.MoveTo(result);
    return S_OK;
  }

 private:
  // The program's own record, not copied: it has to stay valid until finalize has run.
  jsData* data_;
  bool finalized_ = false;
  jsValue self_ = 0;  // this function as a script value, made on the first call
};

Com<EventTarget> MakeWindowObject(ScriptContext* context) {
  return Com<EventTarget>::Adopt(new WindowObject(context));
}

Com<EventTarget> MakeDocumentObject(ScriptContext* context) {
  return Com<EventTarget>::Adopt(new DocumentObject(context));
}

Com<IDispatch> MakeNativeFunction(ScriptContext* context, jsNativeFunction function, void* param) {
  return Com<IDispatch>::Adopt(new NativeFunction(context, function, param));
}

Com<IDispatch> MakeRecordFunction(ScriptContext* context, jsData* data) {
  return Com<IDispatch>::Adopt(new RecordFunction(context, data));
}

jsData* RecordOf(IDispatch* object) {
  Com<RecordFunction> function;
  // Out() receives the reference that QueryInterface adds, and the local Com drops it on return.
  // The record handed back is therefore not kept alive by this call.
  if (!object || FAILED(object->QueryInterface(kRecordFunctionIid, reinterpret_cast<void**>(function.Out()))))
    return nullptr;
  return function->data();
}

// Lets code that knows RecordFunction only by its forward declaration finalize it.
void FinalizeRecord(RecordFunction* function) { function->Finalize(); }

// ---- Events --------------------------------------------------------------

bool ScriptContext::Dispatch(Node* target, std::string_view type, unsigned keyCode) {
  // A closed context has no handlers to object, so the event counts as not cancelled.
  if (!view_) return true;
  // A handler may close the context or drop the last outside reference to it. This keeps the
  // object alive until the function returns.
  Running running(this);
  const bool load = type == "load";
  const bool bubbles = !load && type != "focus" && type != "blur";
  const std::string attribute = "on" + std::string(type);

  // The path, fixed before any handler runs (handlers may change the tree):
  // the targets with something to run, so that most input costs no more.
  Node* body = load ? FirstElement(document(), "body") : nullptr;
  std::vector<Com<EventTarget>> path;
  if (load) {
    // load has one stop, the window, and target is not used to find it. The body's attribute
    // counts as a handler of the window.
    if (window_->HasHandlers(type) || (body && body->Attribute(attribute))) path.push_back(window_);
  } else {
    // For an event that does not bubble the step gives null, so the loop looks at the target
    // alone.
    for (Node* node = target; node && node->IsElement(); node = bubbles ? node->parent : nullptr) {
      EventTarget* wrapped = Wrapped(node);
      // Wrapped only looks a wrapper up, and Wrap makes one just for elements that have something
      // to run. For a click on a span in a button with an onclick attribute, plus a window
      // listener, the path is the button and the window.
      if ((wrapped && wrapped->HasHandlers(type)) || node->Attribute(attribute)) path.push_back(Wrap(node));
    }
    if (bubbles && document_->HasHandlers(type)) path.push_back(document_);
    if (bubbles && window_->HasHandlers(type)) path.push_back(window_);
  }
  if (path.empty()) return true;

  Com<EventTarget> targetObject = Wrap(target);
  // An event without a target element, such as load, reports the window as its target.
  IDispatch* targetValue = target ? static_cast<IDispatch*>(targetObject.get()) : window_.get();
  auto event = Com<EventObject>::Adopt(new EventObject(this, std::string(type), targetValue, keyCode));
  const Variant eventValue = DispatchVariant(event.get());

  for (const Com<EventTarget>& current : path) {
    // Checked before each target, since the handlers of the one before may have closed the context
    // or stopped the event.
    if (!view_ || event->stopped()) break;
    event->SetCurrentTarget(current.get());
    // A reference of its own, because the handler may replace or clear the property while it runs.
    Com<IDispatch> handler(current->PropertyHandler(type));
    // The handler attribute: on the element itself; the window's load handler is the body's onload.
    Node* holder = load ? body : current->node();
    const std::string* source = holder ? holder->Attribute(attribute) : nullptr;
    // The attribute counts only if no script has set the property, null included: `onclick = null`
    // switches an onclick attribute off.
    if (!handler && source && !current->PropertyHandlerSet(type)) {
      Variant compiled;
      // The attribute's text becomes the body of a function with the parameter event. The line
      // break before the brace keeps a trailing // comment in the attribute from swallowing it.
      // The function is not stored, so it is compiled anew for each event.
      if (Run(L"(function(event){" + WideText(*source) + L"\n})", Kind::Expression, compiled.Out()))
        handler = Com<IDispatch>(VariantObject(compiled.v));
    }
    if (handler) {
      Variant answer;
      Call(handler.get(), current.get(), std::span(&eventValue, 1), answer.Out());
      // `return false` cancels the default action. Other values do not, not even 0 or a missing
      // return.
      if (answer.v.vt == VT_BOOL && !answer.v.boolVal) event->PreventDefault();
    }
    // Listeners run after the property or attribute handler of the same target, and their return
    // values are not used: they cancel through the event object.
    for (const Com<IDispatch>& listener : current->Listeners(type)) {
      if (!view_) break;
      Call(listener.get(), current.get(), std::span(&eventValue, 1), nullptr);
    }
  }
  return !event->prevented();
}

}  // namespace standin
