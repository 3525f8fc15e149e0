// The base classes of the host objects that scripts see.
#include "platform/script/host_objects.h"

#include <algorithm>

#include "platform/script/script_context.h"

namespace standin {

HostObject::HostObject(ScriptContext* context) : context_(context) {}
HostObject::~HostObject() = default;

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

ULONG HostObject::AddRef() { return ++references_; }

ULONG HostObject::Release() {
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
  HRESULT result = GetDispID(name.get(), fdexNameCaseSensitive, &ids[0]);
  for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  return count > 1 && SUCCEEDED(result) ? DISP_E_UNKNOWNNAME : result;
}

HRESULT HostObject::Invoke(DISPID id, REFIID, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, UINT*) {
  return InvokeEx(id, lcid, flags, params, result, exception, nullptr);
}

HRESULT HostObject::GetDispID(BSTR name, DWORD flags, DISPID* id) {
  if (!id) return E_POINTER;
  std::wstring_view wanted(name ? name : L"", name ? SysStringLen(name) : 0);
  std::span<const Member> members = Members();
  for (size_t i = 0; i < members.size(); ++i)
    if (wanted == members[i].name) {
      *id = static_cast<DISPID>(i + 1);
      return S_OK;
    }
  if (FindDynamic(wanted, flags, id)) return S_OK;
  for (size_t i = 0; i < expandos_.size(); ++i)
    if (expandos_[i].first == wanted) {
      *id = kExpandoBase + static_cast<DISPID>(i);
      return S_OK;
    }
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
  MethodObject(ScriptContext* context, HostObject* owner, size_t index)
      : HostObject(context), owner_(owner), index_(index) {}

 protected:
  std::span<const Member> Members() const override { return {}; }
  HRESULT CallSelf(const Args& args, IDispatch*, VARIANT* result, EXCEPINFO* exception) override {
    return owner_->CallMember(index_, args, result, exception);
  }

 private:
  Com<HostObject> owner_;
  size_t index_;
};

// The value a property put gives: the argument named DISPID_PROPERTYPUT.
const VARIANT* PutValue(const DISPPARAMS* params) {
  if (!params || params->cArgs == 0) return nullptr;
  for (UINT i = 0; i < params->cNamedArgs; ++i)
    if (params->rgdispidNamedArgs[i] == DISPID_PROPERTYPUT) return &params->rgvarg[i];
  return &params->rgvarg[0];
}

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

}  // namespace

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
      status = members[index].method || !value ? S_OK : Put(index, *value);
    } else if (members[index].method) {
      if (flags & DISPATCH_METHOD) {
        status = Call(index, args, out.Out(), exception);
      } else if (flags & DISPATCH_PROPERTYGET) {
        out = DispatchVariant(MakeCounted<MethodObject>(context_.get(), this, index).get());
        status = S_OK;
      }
    } else if (flags & DISPATCH_PROPERTYGET) {
      status = Get(index, out.Out());
    } else if (flags & DISPATCH_METHOD) {
      Variant function;
      status = Get(index, function.Out());
      if (SUCCEEDED(status)) status = CallValue(context_.get(), function.v, args, out.Out(), exception);
    }
  } else if (id >= kExpandoBase && static_cast<size_t>(id - kExpandoBase) < expandos_.size()) {
    Variant& slot = expandos_[id - kExpandoBase].second;
    if (put) {
      if (const VARIANT* value = PutValue(params)) slot = Variant(*value);
      status = S_OK;
    } else if (flags & DISPATCH_PROPERTYGET) {
      out = slot;
      status = S_OK;
    } else if (flags & DISPATCH_METHOD) {
      Variant function = slot;
      status = CallValue(context_.get(), function.v, args, out.Out(), exception);
    }
  } else {
    return InvokeDynamic(id, lcid, flags, params, result, exception, caller);
  }
  if (SUCCEEDED(status)) out.MoveTo(result);
  return status;
}

HRESULT HostObject::CallMember(size_t index, const Args& args, VARIANT* result, EXCEPINFO* exception) {
  return Call(index, args, result, exception);
}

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

IDispatch* EventTarget::PropertyHandler(std::string_view type) const {
  auto found = handlers_.find(type);
  return found == handlers_.end() ? nullptr : found->second.get();
}

void EventTarget::SetPropertyHandler(std::string_view type, const VARIANT& value) {
  handlers_[std::string(type)] = Com<IDispatch>(VariantObject(value));
}

Variant EventTarget::PropertyHandlerValue(std::string_view type) const {
  return DispatchVariant(PropertyHandler(type));
}

void EventTarget::AddListener(std::string_view type, IDispatch* listener) {
  if (!listener) return;
  for (const auto& [listenerType, existing] : listeners_)
    if (listenerType == type && existing.get() == listener) return;  // added once, as the DOM does
  listeners_.emplace_back(std::string(type), Com<IDispatch>(listener));
}

void EventTarget::RemoveListener(std::string_view type, IDispatch* listener) {
  std::erase_if(listeners_, [&](const auto& entry) { return entry.first == type && entry.second.get() == listener; });
}

bool EventTarget::HasHandlers(std::string_view type) const {
  return PropertyHandler(type) ||
         std::any_of(listeners_.begin(), listeners_.end(), [&](const auto& entry) { return entry.first == type; });
}

std::vector<Com<IDispatch>> EventTarget::Listeners(std::string_view type) const {
  std::vector<Com<IDispatch>> found;
  for (const auto& [listenerType, listener] : listeners_)
    if (listenerType == type) found.push_back(listener);
  return found;
}

void EventTarget::DropHandlers() {
  handlers_.clear();
  listeners_.clear();
}


HRESULT EventTarget::ListenerCall(bool add, const Args& args) {
  const VARIANT* listener = args[1];
  if (!listener) return S_OK;
  if (add)
    AddListener(args.Text(0), VariantObject(*listener));
  else
    RemoveListener(args.Text(0), VariantObject(*listener));
  return S_OK;
}

std::string_view EventOfHandler(std::wstring_view name) {
  if (name == L"onclick") return "click";
  if (name == L"onfocus") return "focus";
  if (name == L"onblur") return "blur";
  if (name == L"oninput") return "input";
  if (name == L"onkeydown") return "keydown";
  if (name == L"onload") return "load";
  return "";
}

}  // namespace standin
