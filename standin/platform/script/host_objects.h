// The base classes of the objects that scripts see from the host:
// HostObject (IDispatchEx with a fixed member table, the expando properties
// scripts add, and script functions for methods read as values) and
// EventTarget (the listeners of window, document, nodes and requests).
#pragma once

#include <windows.h>
#include <dispex.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/dom.h"
#include "platform/owner.h"
#include "platform/script/script_values.h"

namespace standin {

class ScriptContext;

// Dispatch ids: members of the table are 1..n; expandos and dynamic names
// (list indexes, window globals, style properties) and the on<event>
// handler properties have ranges of their own.
inline constexpr DISPID kExpandoBase = 0x10000;
inline constexpr DISPID kDynamicBase = 0x20000;
inline constexpr DISPID kHandlerBase = 0x30000;

// One member a host object shows to scripts.
struct Member {
  const wchar_t* name;
  bool method;
};

class HostObject : public IDispatchEx {
 public:
  explicit HostObject(ScriptContext* context);
  virtual ~HostObject();
  HostObject(const HostObject&) = delete;
  HostObject& operator=(const HostObject&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, UINT* argError) override;
  // IDispatchEx
  HRESULT STDMETHODCALLTYPE GetDispID(BSTR name, DWORD flags, DISPID* id) override;
  HRESULT STDMETHODCALLTYPE InvokeEx(DISPID id, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* exception, IServiceProvider* caller) override;
  HRESULT STDMETHODCALLTYPE DeleteMemberByName(BSTR name, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE DeleteMemberByDispID(DISPID id) override;
  HRESULT STDMETHODCALLTYPE GetMemberProperties(DISPID, DWORD, DWORD*) override { return E_NOTIMPL; }
  // for...in: the object's own names, then its members, then the rest of
  // its names (the on<event> properties), as they are when it begins.
  HRESULT STDMETHODCALLTYPE GetMemberName(DISPID id, BSTR* name) override;
  HRESULT STDMETHODCALLTYPE GetNextDispID(DWORD flags, DISPID id, DISPID* next) override;
  HRESULT STDMETHODCALLTYPE GetNameSpaceParent(IUnknown**) override { return E_NOTIMPL; }

  // The host object behind a script value, when it is one of ours.
  static HostObject* From(IDispatch* object);

  // Calls member `index` of the table as a method.
  HRESULT CallMember(size_t index, const Args& args, VARIANT* result, EXCEPINFO* exception);
  // Calls this object's method of that name; false when it has none.
  bool CallNamed(std::wstring_view name, const Args& args, VARIANT* result, EXCEPINFO* exception, HRESULT* status);

  // Only one reference is held (the context's own, for a wrapper it keeps).
  bool HeldOnce() const { return references_ == 1; }

  // The names the object holds of its own (Object.keys; first in
  // for...in): its expandos, then those of its kind (a list's indexes, a
  // storage area's keys).
  virtual void OwnNames(std::vector<std::wstring>& names);

 protected:
  virtual std::span<const Member> Members() const = 0;
  // Whether this object has member `index` (a table shared by several kinds
  // of object: an input's value is no member of a div).
  virtual bool HasMember(size_t) const { return true; }
  // Whether what the page gave the object's prototypes stands in for the
  // member of that name (scripts find the name as one beyond the table).
  virtual bool Replaced(std::wstring_view) const { return false; }
  // Property members: read and write. Writing a read-only one is ignored.
  virtual HRESULT Get(size_t index, VARIANT* result);
  virtual HRESULT Put(size_t index, const VARIANT& value);
  // Method members, the object itself when it is callable (DISPID_VALUE),
  // and `new object(...)`.
  virtual HRESULT Call(size_t index, const Args& args, VARIANT* result, EXCEPINFO* exception);
  virtual HRESULT CallSelf(const Args& args, IDispatch* self, VARIANT* result, EXCEPINFO* exception);
  // What String(object) gives.
  virtual std::string Text() { return "[object Object]"; }
  // Names for...in lists after the members.
  virtual void MoreNames(std::vector<std::wstring>&) const {}
  // Names beyond the table (indexes of a list, the window's script globals).
  virtual bool FindDynamic(std::wstring_view name, DWORD flags, DISPID* id);
  virtual HRESULT InvokeDynamic(DISPID id, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                EXCEPINFO* exception, IServiceProvider* caller);

  Com<ScriptContext> context_;  // the context lives as long as its objects

 private:
  struct Expando {
    std::wstring name;
    Variant value;
    bool present = true;  // false once deleted; the slot keeps its id
  };
  bool FindMember(std::wstring_view name, size_t* index) const;
  // The script function a method read as a value gives, made once.
  Variant MethodValue(size_t index);

  ULONG references_ = 1;
  std::vector<Expando> expandos_;
  std::vector<std::pair<DISPID, std::wstring>> enumeration_;  // what a for...in walks
  std::vector<std::pair<size_t, Variant>> methodValues_;
  // Cleared when the object goes, so the functions made for its methods
  // (which scripts may keep) find it gone.
  std::shared_ptr<HostObject*> self_;
};

// An object that page events reach: window, document, nodes, requests.
class EventTarget : public HostObject {
 public:
  using HostObject::HostObject;

  struct Listener {
    std::string type;
    Com<IDispatch> function;
    bool capture = false;
    bool handler = false;  // the on<type> handler (property or attribute)
    bool removed = false;  // taken away while an event was on its way
    bool object = false;   // not a function: an object whose handleEvent is called
  };
  using ListenerRef = std::shared_ptr<Listener>;

  // The listeners for the event, in the order they were added: a dispatch
  // runs the ones still present when it reaches them.
  std::vector<ListenerRef> Listeners(std::string_view type) const;
  bool HasListeners(std::string_view type) const;
  // on<type>: the handler, set (a function), read, or taken away (anything else).
  void SetHandler(std::string_view type, const VARIANT& value);
  Variant HandlerValue(std::string_view type);
  // Whether a script set on<type> (null too): the property then stands in
  // for the handler attribute.
  bool HandlerSetByScript(std::string_view type) const;
  // The handler attribute changed: it counts again.
  void HandlerAttributeChanged(std::string_view type);
  // Lets go of every listener (the context is closing).
  void DropListeners();
  // The node behind this target; null for window and requests.
  virtual Node* node() const { return nullptr; }
  // addEventListener(type, listener, capture) and removeEventListener.
  HRESULT ListenerCall(bool add, const Args& args);

 protected:
  // The handler attribute's code for an element, or null.
  virtual const std::string* HandlerAttribute(std::string_view) const { return nullptr; }
  // The on<event> properties, for every target.
  void MoreNames(std::vector<std::wstring>& names) const override;
  bool FindDynamic(std::wstring_view name, DWORD flags, DISPID* id) override;
  HRESULT InvokeDynamic(DISPID id, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, IServiceProvider* caller) override;
  // Names beyond the table and the handlers, for the targets that have more.
  virtual bool FindOther(std::wstring_view, DWORD, DISPID*) { return false; }
  virtual HRESULT InvokeOther(DISPID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, IServiceProvider*) {
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  ListenerRef* FindHandler(std::string_view type);
  void CompileHandlerAttribute(std::string_view type);

  std::vector<ListenerRef> listeners_;
  std::vector<std::string> setByScript_;
};

// A host object whose members are a table of entries with functions: a
// property has get (and put when it can be written), a method has call.
// Self gives the table as `static std::span<const TableEntry<Self>> Table()`.
template <class Self>
struct TableEntry {
  const wchar_t* name;
  Variant (*get)(Self& self) = nullptr;
  void (*put)(Self& self, const VARIANT& value) = nullptr;
  HRESULT (*call)(Self& self, const Args& args, Variant& result, EXCEPINFO* exception) = nullptr;
};

template <class Self, class Base = HostObject>
class TableObject : public Base {
 public:
  using Base::Base;

 protected:
  std::span<const Member> Members() const override {
    static const std::vector<Member> members = [] {
      std::vector<Member> made;
      for (const TableEntry<Self>& entry : Self::Table()) made.push_back({entry.name, entry.call != nullptr});
      return made;
    }();
    return members;
  }
  HRESULT Get(size_t index, VARIANT* result) override {
    const TableEntry<Self>& entry = Self::Table()[index];
    if (!entry.get) return DISP_E_MEMBERNOTFOUND;
    Variant value = entry.get(static_cast<Self&>(*this));
    value.MoveTo(result);
    return S_OK;
  }
  HRESULT Put(size_t index, const VARIANT& value) override {
    const TableEntry<Self>& entry = Self::Table()[index];
    if (entry.put) entry.put(static_cast<Self&>(*this), value);
    return S_OK;
  }
  HRESULT Call(size_t index, const Args& args, VARIANT* result, EXCEPINFO* exception) override {
    const TableEntry<Self>& entry = Self::Table()[index];
    if (!entry.call) return DISP_E_MEMBERNOTFOUND;
    Com<Self> keep(static_cast<Self*>(this));
    Variant value;
    HRESULT status = entry.call(static_cast<Self&>(*this), args, value, exception);
    if (SUCCEEDED(status)) value.MoveTo(result);
    return status;
  }
};

}  // namespace standin
