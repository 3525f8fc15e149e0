// The base classes of the objects that scripts see from the host:
// HostObject (IDispatchEx with a fixed member table, the expando properties
// scripts add, and callable method objects for methods read as values) and
// EventTarget (the handlers and listeners of window, document and elements).
#pragma once

#include <windows.h>
#include <dispex.h>

#include <map>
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
// (list indexes, window globals) have ranges of their own.
inline constexpr DISPID kExpandoBase = 0x10000;
inline constexpr DISPID kDynamicBase = 0x20000;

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
  HRESULT STDMETHODCALLTYPE DeleteMemberByName(BSTR, DWORD) override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE DeleteMemberByDispID(DISPID) override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE GetMemberProperties(DISPID, DWORD, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMemberName(DISPID, BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetNextDispID(DWORD, DISPID, DISPID*) override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE GetNameSpaceParent(IUnknown**) override { return E_NOTIMPL; }

  // Calls member `index` of the table as a method.
  HRESULT CallMember(size_t index, const Args& args, VARIANT* result, EXCEPINFO* exception);

 protected:
  virtual std::span<const Member> Members() const = 0;
  // Property members: read and write. Writing a read-only one is ignored.
  virtual HRESULT Get(size_t index, VARIANT* result);
  virtual HRESULT Put(size_t index, const VARIANT& value);
  // Method members, and the object itself when it is callable (DISPID_VALUE).
  virtual HRESULT Call(size_t index, const Args& args, VARIANT* result, EXCEPINFO* exception);
  virtual HRESULT CallSelf(const Args& args, IDispatch* self, VARIANT* result, EXCEPINFO* exception);
  // Names beyond the table (indexes of a list, the window's script globals).
  virtual bool FindDynamic(std::wstring_view name, DWORD flags, DISPID* id);
  virtual HRESULT InvokeDynamic(DISPID id, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                EXCEPINFO* exception, IServiceProvider* caller);

  Com<ScriptContext> context_;  // the context lives as long as its objects

 private:
  ULONG references_ = 1;
  std::vector<std::pair<std::wstring, Variant>> expandos_;
};

// An object that page events reach: window, document, elements.
class EventTarget : public HostObject {
 public:
  using HostObject::HostObject;
  // The on<type> property handler, if one is set.
  IDispatch* PropertyHandler(std::string_view type) const;
  // Whether a script set the property (null too): it then stands in for the
  // handler attribute.
  bool PropertyHandlerSet(std::string_view type) const { return handlers_.find(type) != handlers_.end(); }
  void SetPropertyHandler(std::string_view type, const VARIANT& value);
  Variant PropertyHandlerValue(std::string_view type) const;
  void AddListener(std::string_view type, IDispatch* listener);
  void RemoveListener(std::string_view type, IDispatch* listener);
  std::vector<Com<IDispatch>> Listeners(std::string_view type) const;
  // A property handler or a listener for the event.
  bool HasHandlers(std::string_view type) const;
  // Lets go of every handler (the context is closing).
  void DropHandlers();
  // The element behind this target; null for window and document.
  virtual Node* node() const { return nullptr; }

 protected:
  // addEventListener(type, listener) and removeEventListener, for every target.
  HRESULT ListenerCall(bool add, const Args& args);

 private:
  std::map<std::string, Com<IDispatch>, std::less<>> handlers_;
  std::vector<std::pair<std::string, Com<IDispatch>>> listeners_;
};

// The event of an on<type> property name ("onclick" -> "click"), "" for none.
std::string_view EventOfHandler(std::wstring_view name);

}  // namespace standin
