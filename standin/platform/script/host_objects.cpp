// The base classes of the host objects that scripts see.
#include "platform/script/host_objects.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "platform/script/event_types.h"
#include "platform/script/script_context.h"
#include "platform/text.h"

namespace standin {
namespace {

// Who asks a host object for itself (HostObject::From).
constexpr IID kHostObjectIid = {0x2f4c8e31, 0x77a2, 0x4b0e, {0x93, 0x5d, 0x1c, 0x6e, 0x80, 0x2a, 0xf4, 0x17}};

// Each member table's names, hashed once. A name may stand for several
// members, each of other objects (a text's length, a select's length).
using NameIndex = std::unordered_map<std::wstring_view, std::vector<size_t>>;

// The cache is keyed by the address of the table's first entry, so a member table must keep its
// address and contents for as long as the program runs. Names map to positions in table order, and
// that order decides which candidate FindMember tries first.
const NameIndex& IndexOf(std::span<const Member> members) {
  static std::unordered_map<const Member*, NameIndex> indexes;
  auto found = indexes.find(members.data());
  if (found != indexes.end()) return found->second;
  NameIndex& index = indexes[members.data()];
  for (size_t i = 0; i < members.size(); ++i) index[members[i].name].push_back(i);
  return index;
}

// The value a property put gives: the argument named DISPID_PROPERTYPUT.
const VARIANT* PutValue(const DISPPARAMS* params) {
  if (!params || params->cArgs == 0) return nullptr;
  // Named arguments come first in rgvarg, in the order of rgdispidNamedArgs, so one index serves
  // both arrays.
  for (UINT i = 0; i < params->cNamedArgs; ++i)
    if (params->rgdispidNamedArgs[i] == DISPID_PROPERTYPUT) return &params->rgvarg[i];
  // With no argument so named, the last one is taken: DISPPARAMS holds its arguments in reverse,
  // so the last is at 0.
  return &params->rgvarg[0];
}

// The object a call was made on, when the caller passes it as the argument named DISPID_THIS; null
// otherwise.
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
  std::vector<Variant> values;
  for (size_t i = 0; i < args.size(); ++i) values.emplace_back(*args[i]);
  Variant out;
  context->Call(function, nullptr, values, out.Out());
  out.MoveTo(result);
  return S_OK;
}

// What a method read as a value calls: the method of the object the
// function is called on when that object has one of the name, else the
// method of the object it was read from (while that object lives). Scripts
// call it as invoke(this, arguments).
class MethodInvoker : public HostObject {
 public:
  // The owner is held through a shared slot that its destructor sets to null, not through a
  // counted reference. A method value kept by a script therefore does not keep the object alive,
  // and can tell when it has gone.
  MethodInvoker(ScriptContext* context, std::shared_ptr<HostObject*> owner, size_t index, std::wstring name)
      : HostObject(context), owner_(std::move(owner)), index_(index), name_(std::move(name)) {}

 protected:
  std::span<const Member> Members() const override { return {}; }
  HRESULT CallSelf(const Args& args, IDispatch*, VARIANT* result, EXCEPINFO* exception) override {
    ArgumentList list(ArrayLikeValues(args.Object(1)));
    HRESULT status = S_OK;
    // Null when `this` is missing or is not a host object; the call then goes to the owner.
    HostObject* self = From(args.Object(0));
    // For a method read from a and invoked on b, b's own method of that name runs, looked up by
    // name because index_ counts in the owner's table only. This comes before the test for a lost
    // owner, so the function still works on other objects after a is destroyed.
    if (self && self != *owner_ && self->CallNamed(name_, list.args(), result, exception, &status)) return status;
    if (!*owner_) return ThrowScriptError(exception, "The object of this method has gone.");
    return (*owner_)->CallMember(index_, list.args(), result, exception);
  }

 private:
  std::shared_ptr<HostObject*> owner_;
  size_t index_;
  std::wstring name_;
};

}  // namespace

HostObject::HostObject(ScriptContext* context) : context_(context) {}

HostObject::~HostObject() {
  // The slot exists only once MethodValue has made a method value; clearing it is what tells each
  // MethodInvoker that the owner is gone.
  if (self_) *self_ = nullptr;
}

// Asks by a private interface id that QueryInterface below answers with the HostObject pointer
// itself. The result is borrowed: it is valid only while the caller holds a reference to the
// object.
HostObject* HostObject::From(IDispatch* object) {
  if (!object) return nullptr;
  HostObject* host = nullptr;
  if (FAILED(object->QueryInterface(kHostObjectIid, reinterpret_cast<void**>(&host)))) return nullptr;
  host->Release();  // the caller's value keeps it
  return host;
}

HRESULT HostObject::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  // These three ids get the same IDispatchEx pointer, as COM identity requires. The private id
  // further down gets a HostObject pointer instead, which From relies on when it casts the result.
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(IDispatchEx)) {
    *object = static_cast<IDispatchEx*>(this);
    AddRef();
    return S_OK;
  }
  if (iid == kHostObjectIid) {
    *object = this;
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG HostObject::AddRef() { return ++references_; }

ULONG HostObject::Release() {
  // The count is copied first because the member no longer exists after the delete.
  ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT HostObject::GetTypeInfoCount(UINT* count) {
  if (count) *count = 0;
  return S_OK;
}

HRESULT HostObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT HostObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids || count == 0) return E_INVALIDARG;
  OwnedBstr name = MakeBstr(names[0]);
  // Asked without fdexNameEnsure, so looking a name up never creates an expando.
  HRESULT result = GetDispID(name.get(), fdexNameCaseSensitive, &ids[0]);
  // Further names would be those of arguments, which are not supported: they get DISPID_UNKNOWN,
  // and the whole call reports DISP_E_UNKNOWNNAME even if the first name was found.
  for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  return count > 1 && SUCCEEDED(result) ? DISP_E_UNKNOWNNAME : result;
}

HRESULT HostObject::Invoke(DISPID id, REFIID, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, UINT*) {
  return InvokeEx(id, lcid, flags, params, result, exception, nullptr);
}

// Several members may share a name, so the first one that HasMember accepts for this object wins.
// When none does, the index is left unset and must not be read.
bool HostObject::FindMember(std::wstring_view name, size_t* index) const {
  const NameIndex& names = IndexOf(Members());
  auto found = names.find(name);
  if (found == names.end()) return false;
  for (size_t candidate : found->second)
    if (HasMember(candidate)) {
      *index = candidate;
      return true;
    }
  return false;
}

// Names resolve in a fixed order: the member table, the expandos, FindDynamic, and last a new
// expando if the caller asks for one. Member i has id i + 1, since 0 is DISPID_VALUE; expando slot
// i has id kExpandoBase + i.
HRESULT HostObject::GetDispID(BSTR name, DWORD flags, DISPID* id) {
  if (!id) return E_POINTER;
  std::wstring_view wanted(name ? name : L"", name ? SysStringLen(name) : 0);
  size_t index;
  if (FindMember(wanted, &index) && !Replaced(wanted)) {
    *id = static_cast<DISPID>(index + 1);
    return S_OK;
  }
  for (size_t i = 0; i < expandos_.size(); ++i)
    if (expandos_[i].name == wanted) {
      // A deleted expando keeps its slot. Without fdexNameEnsure it counts as missing, though
      // FindDynamic may still know the name; with it the slot is revived under its old id.
      if (!expandos_[i].present && !(flags & fdexNameEnsure)) break;
      expandos_[i].present = true;
      *id = kExpandoBase + static_cast<DISPID>(i);
      return S_OK;
    }
  if (FindDynamic(wanted, flags, id)) return S_OK;
  if (flags & fdexNameEnsure) {
    expandos_.push_back({std::wstring(wanted), Variant()});
    *id = kExpandoBase + static_cast<DISPID>(expandos_.size() - 1);
    return S_OK;
  }
  *id = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

HRESULT HostObject::DeleteMemberByName(BSTR name, DWORD) {
  std::wstring_view wanted(name ? name : L"", name ? SysStringLen(name) : 0);
  for (Expando& expando : expandos_)
    if (expando.name == wanted && expando.present) {
      // The slot is only emptied, not erased: ids are slot positions, so erasing would shift the
      // id of each later expando that an engine may have remembered.
      expando.present = false;
      expando.value = Variant();
    }
  return S_OK;
}

HRESULT HostObject::DeleteMemberByDispID(DISPID id) {
  // Only expandos can be deleted; an id of a table member or a dynamic name gives S_FALSE and
  // changes nothing.
  if (id < kExpandoBase || static_cast<size_t>(id - kExpandoBase) >= expandos_.size()) return S_FALSE;
  Expando& expando = expandos_[id - kExpandoBase];
  expando.present = false;
  expando.value = Variant();
  return S_OK;
}

void HostObject::OwnNames(std::vector<std::wstring>& names) {
  for (const Expando& expando : expandos_)
    if (expando.present) names.push_back(expando.name);
}

HRESULT HostObject::GetNextDispID(DWORD, DISPID id, DISPID* next) {
  if (!next) return E_POINTER;
  *next = DISPID_UNKNOWN;
  size_t at = 0;
  // Starting takes a snapshot of the names and their ids, and later steps walk that snapshot, so
  // members added during the loop do not disturb it. There is one snapshot per object, and each
  // new start replaces it.
  if (id == DISPID_STARTENUM) {
    std::vector<std::wstring> names;
    OwnNames(names);
    std::span<const Member> members = Members();
    for (size_t i = 0; i < members.size(); ++i)
      if (HasMember(i)) names.emplace_back(members[i].name);
    MoreNames(names);
    enumeration_.clear();
    std::unordered_set<DISPID> seen;
    for (std::wstring& name : names) {
      OwnedBstr text = MakeBstr(name);
      DISPID found;
      // Resolving each name drops those that lead nowhere, and the set drops repeats: a name
      // listed both as an expando and as a table member resolves to one id and is given once.
      if (SUCCEEDED(GetDispID(text.get(), fdexNameCaseSensitive, &found)) && seen.insert(found).second)
        enumeration_.emplace_back(found, std::move(name));
    }
  } else {
    auto current = std::find_if(enumeration_.begin(), enumeration_.end(),
                                [&](const auto& entry) { return entry.first == id; });
    // The next entry is found from the id last given. With ids 1, 2, 5 in the snapshot, a call
    // with 2 finds position 1, sets `at` to 2 and gives 5; a call with 5 sets it to 3 and ends.
    if (current == enumeration_.end()) return S_FALSE;
    at = static_cast<size_t>(current - enumeration_.begin()) + 1;
  }
  if (at >= enumeration_.size()) return S_FALSE;
  *next = enumeration_[at].first;
  return S_OK;
}

HRESULT HostObject::GetMemberName(DISPID id, BSTR* name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  // Names are known only from the last enumeration, so an id obtained through GetDispID alone is
  // not found here before one has listed it.
  for (const auto& [known, text] : enumeration_)
    if (known == id) {
      *name = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
      return S_OK;
    }
  return DISP_E_UNKNOWNNAME;
}

Variant HostObject::MethodValue(size_t index) {
  // The function is made once per member and kept, so reading a method twice gives the same object
  // and scripts can compare the two as equal.
  for (const auto& [member, value] : methodValues_)
    if (member == index) return value;
  if (!self_) self_ = std::make_shared<HostObject*>(this);
  const wchar_t* name = Members()[index].name;
  Com<HostObject> invoker = MakeCounted<MethodInvoker>(context_.get(), self_, index, name);
  Variant function = context_->MethodFunction(invoker.get(), "function " + Utf8(name) + "() { [native code] }");
  methodValues_.emplace_back(index, function);
  return function;
}

// The id's range picks the route: DISPID_VALUE is the object itself, 1 up to the table's size its
// members, kExpandoBase up to kDynamicBase its expandos, and the rest goes to InvokeDynamic.
HRESULT HostObject::InvokeEx(DISPID id, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                             EXCEPINFO* exception, IServiceProvider* caller) {
  DISPPARAMS none{};
  if (!params) params = &none;
  Args args(params);
  Variant out;
  HRESULT status = DISP_E_MEMBERNOTFOUND;
  std::span<const Member> members = Members();
  const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
  if (id == DISPID_VALUE) {
    // A plain call and a `new` both reach CallSelf.
    if (flags & (DISPATCH_METHOD | DISPATCH_CONSTRUCT))
      status = CallSelf(args, ThisOf(params), out.Out(), exception);
    else if (flags & DISPATCH_PROPERTYGET) {
      out = TextVariant(Text());
      status = S_OK;
    }
  } else if (id >= 1 && static_cast<size_t>(id) <= members.size()) {
    size_t index = static_cast<size_t>(id - 1);
    if (put) {
      const VARIANT* value = PutValue(params);
      // Assigning to a method is ignored but reports success, as does a put that carries no value.
      status = members[index].method || !value ? S_OK : Put(index, *value);
    } else if (members[index].method) {
      // Callers may set the method and get flags together. For a method the call is tested first;
      // for the other members and for expandos the get is, so they return their value without
      // calling it.
      if (flags & DISPATCH_METHOD) {
        status = Call(index, args, out.Out(), exception);
      } else if (flags & DISPATCH_PROPERTYGET) {
        out = MethodValue(index);
        status = S_OK;
      }
    } else if (flags & DISPATCH_PROPERTYGET) {
      status = Get(index, out.Out());
    } else if (flags & DISPATCH_METHOD) {
      // Calling a property that is not a method reads its value and calls that as a function.
      Variant function;
      status = Get(index, function.Out());
      if (SUCCEEDED(status)) status = CallValue(context_.get(), function.v, args, out.Out(), exception);
    }
  } else if (id >= kExpandoBase && id < kDynamicBase) {
    size_t index = static_cast<size_t>(id - kExpandoBase);
    if (index >= expandos_.size()) return DISP_E_MEMBERNOTFOUND;
    Expando& slot = expandos_[index];
    if (put) {
      if (const VARIANT* value = PutValue(params)) slot.value = Variant(*value);
      // A put through a remembered id also revives an expando deleted in the meantime.
      slot.present = true;
      status = S_OK;
    } else if (flags & DISPATCH_PROPERTYGET) {
      out = slot.value;
      status = S_OK;
    } else if (flags & DISPATCH_METHOD) {
      // Copied out of the slot because the called script may assign, delete or add expandos on
      // this same object while it runs.
      Variant function = slot.value;
      status = CallValue(context_.get(), function.v, args, out.Out(), exception);
    }
  } else {
    return InvokeDynamic(id, lcid, flags, params, result, exception, caller);
  }
  // On failure the caller's result is left as it was.
  if (SUCCEEDED(status)) out.MoveTo(result);
  return status;
}

HRESULT HostObject::CallMember(size_t index, const Args& args, VARIANT* result, EXCEPINFO* exception) {
  return Call(index, args, result, exception);
}

// False means that no method of the name exists here and nothing was called, so the caller may try
// elsewhere; a method that ran and failed gives true, with its error in status.
bool HostObject::CallNamed(std::wstring_view name, const Args& args, VARIANT* result, EXCEPINFO* exception,
                           HRESULT* status) {
  size_t index;
  if (!FindMember(name, &index) || !Members()[index].method) return false;
  *status = Call(index, args, result, exception);
  return true;
}

// Defaults for objects that do not override them: reads and calls fail, while writes are silently
// accepted.
HRESULT HostObject::Get(size_t, VARIANT*) { return DISP_E_MEMBERNOTFOUND; }
HRESULT HostObject::Put(size_t, const VARIANT&) { return S_OK; }
HRESULT HostObject::Call(size_t, const Args&, VARIANT*, EXCEPINFO*) { return DISP_E_MEMBERNOTFOUND; }
HRESULT HostObject::CallSelf(const Args&, IDispatch*, VARIANT*, EXCEPINFO* exception) {
  return ThrowScriptError(exception, "The object is not a function.");
}
bool HostObject::FindDynamic(std::wstring_view, DWORD, DISPID*) { return false; }
HRESULT HostObject::InvokeDynamic(DISPID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, IServiceProvider*) {
  return DISP_E_MEMBERNOTFOUND;
}

// ---- EventTarget ---------------------------------------------------------

std::vector<EventTarget::ListenerRef> EventTarget::Listeners(std::string_view type) const {
  // Returns a copy of the list that shares the entries. Listeners can then be added or removed
  // while a caller walks it, and the `removed` flag shows which entries have since been taken out.
  std::vector<ListenerRef> found;
  for (const ListenerRef& listener : listeners_)
    if (listener->type == type) found.push_back(listener);
  return found;
}

bool EventTarget::HasListeners(std::string_view type) const {
  if (std::any_of(listeners_.begin(), listeners_.end(), [&](const ListenerRef& entry) { return entry->type == type; }))
    return true;
  // A handler attribute not compiled yet counts as well, unless a script has set the handler,
  // which overrides the attribute.
  return !HandlerSetByScript(type) && HandlerAttribute(type);
}

// Points into listeners_, so the result is valid only until that list next changes.
EventTarget::ListenerRef* EventTarget::FindHandler(std::string_view type) {
  for (ListenerRef& listener : listeners_)
    if (listener->handler && listener->type == type) return &listener;
  return nullptr;
}

bool EventTarget::HandlerSetByScript(std::string_view type) const {
  return std::find(setByScript_.begin(), setByScript_.end(), type) != setByScript_.end();
}

void EventTarget::SetHandler(std::string_view type, const VARIANT& value) {
  // Recorded even when the value is null: after `onclick = null` the attribute must not be
  // compiled and come back.
  if (!HandlerSetByScript(type)) setByScript_.emplace_back(type);
  IDispatch* function = VariantObject(value);
  ListenerRef* existing = FindHandler(type);
  // Replacing one function by another keeps the handler's place. With the handler ahead of
  // listeners A and B, a new function still runs first; setting null and then a function puts it
  // after B.
  if (existing && function) {
    (*existing)->function = Com<IDispatch>(function);
    return;
  }
  if (existing) {
    (*existing)->removed = true;
    listeners_.erase(listeners_.begin() + (existing - listeners_.data()));
  }
  if (function) listeners_.push_back(std::make_shared<Listener>(Listener{std::string(type), function, false, true}));
}

// The handler attribute as a function, in the handler's place among the
// listeners: before every listener added since the page was parsed.
void EventTarget::CompileHandlerAttribute(std::string_view type) {
  // Does nothing if a script has set the handler or it is already compiled, so this can be called
  // before each use.
  if (HandlerSetByScript(type) || FindHandler(type)) return;
  const std::string* code = HandlerAttribute(type);
  if (!code) return;
  Variant compiled;
  if (!context_->CompileHandler(*code, compiled.Out())) return;
  IDispatch* function = VariantObject(compiled.v);
  if (function)
    listeners_.insert(listeners_.begin(), std::make_shared<Listener>(Listener{std::string(type), function, false, true}));
}

Variant EventTarget::HandlerValue(std::string_view type) {
  // Compiling comes first, so that reading a handler given only as an attribute yields a function
  // rather than null.
  CompileHandlerAttribute(type);
  ListenerRef* handler = FindHandler(type);
  return handler ? DispatchVariant((*handler)->function.get()) : NullVariant();
}

void EventTarget::HandlerAttributeChanged(std::string_view type) {
  // The new attribute overrides what a script set before. The old handler is dropped, and the new
  // code is compiled only when next needed.
  std::erase(setByScript_, type);
  if (ListenerRef* handler = FindHandler(type)) {
    (*handler)->removed = true;
    listeners_.erase(listeners_.begin() + (handler - listeners_.data()));
  }
}

void EventTarget::DropListeners() {
  // Marked before the list is cleared, because copies made by Listeners may still hold these
  // entries.
  for (ListenerRef& listener : listeners_) listener->removed = true;
  listeners_.clear();
}

HRESULT EventTarget::ListenerCall(bool add, const Args& args) {
  IDispatch* function = args.Object(1);
  if (!function) return S_OK;
  std::string type = args.Text(0);
  // The third argument: a flag, or options with a capture field.
  bool capture = false;
  if (IDispatch* options = args.Object(2))
    capture = VariantTruth(PropertyOf(options, L"capture").v);
  else
    capture = args.Truth(2);
  // A listener is identified by type, capture flag and function object, so the same function may
  // be registered once with capture and once without. Handlers are left out: removing a listener
  // never removes an `onclick` that holds the same function.
  auto same = [&](const ListenerRef& entry) {
    return !entry->handler && entry->type == type && entry->capture == capture && entry->function.get() == function;
  };
  auto found = std::find_if(listeners_.begin(), listeners_.end(), same);
  if (add) {
    // Added once, as the DOM does.
    if (found == listeners_.end())
      listeners_.push_back(
          std::make_shared<Listener>(Listener{type, function, capture, false, false, !context_->IsFunction(function)}));
  } else if (found != listeners_.end()) {
    (*found)->removed = true;
    listeners_.erase(found);
  }
  return S_OK;
}

void EventTarget::MoreNames(std::vector<std::wstring>& names) const {
  for (const EventType& type : EventTypes())
    if (type.handlerProperty) names.push_back(L"on" + Wide(type.name));
}

bool EventTarget::FindDynamic(std::wstring_view name, DWORD flags, DISPID* id) {
  // "onclick" is looked up as "click", and its id is kHandlerBase plus the type's position in
  // EventTypes; InvokeDynamic reverses this. A bare "on" is too short to name a handler.
  if (name.size() > 2 && name.substr(0, 2) == L"on") {
    std::span<const EventType> types = EventTypes();
    std::string type = Utf8(name.substr(2));
    for (size_t i = 0; i < types.size(); ++i)
      if (types[i].handlerProperty && type == types[i].name) {
        *id = kHandlerBase + static_cast<DISPID>(i);
        return true;
      }
  }
  return FindOther(name, flags, id);
}

HRESULT EventTarget::InvokeDynamic(DISPID id, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, IServiceProvider* caller) {
  std::span<const EventType> types = EventTypes();
  // Ids outside the handler range belong to the derived class.
  if (id < kHandlerBase || static_cast<size_t>(id - kHandlerBase) >= types.size())
    return InvokeOther(id, lcid, flags, params, result, exception, caller);
  std::string_view type = types[id - kHandlerBase].name;
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    if (const VARIANT* value = PutValue(params)) SetHandler(type, *value);
    return S_OK;
  }
  Variant value = HandlerValue(type);
  if (flags & DISPATCH_PROPERTYGET) {
    value.MoveTo(result);
    return S_OK;
  }
  DISPPARAMS none{};
  return CallValue(context_.get(), value.v, Args(params ? params : &none), result, exception);
}

}  // namespace standin
