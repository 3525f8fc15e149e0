// The owners of the stand-in's platform side. Owned<Handle, Release> holds one
// handle and gives it back with the function its type names; SelectGuard keeps
// an object selected into a device context for a scope; Com<T> is a counted
// reference to a COM object (or to anything with AddRef and Release).
#pragma once

#include <windows.h>

#include <type_traits>
#include <utility>

namespace standin {

// A move-only owner of one handle, released with Release(handle). Null is
// the empty handle.
template <class Handle, auto Release>
class Owned {
 public:
  Owned() = default;
  explicit Owned(Handle handle) : handle_(handle) {}
  Owned(Owned&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) reset(std::exchange(other.handle_, nullptr));
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() { reset(); }

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void reset(Handle handle = nullptr) {
    if (handle_) Release(handle_);
    handle_ = handle;
  }
  // Hands the handle over to a new owner (another thread, a system call).
  Handle release() { return std::exchange(handle_, nullptr); }

 private:
  Handle handle_ = nullptr;
};

// Release functions as template arguments (imported functions cannot be).
inline void DeleteGdiObject(HGDIOBJ object) { DeleteObject(object); }
inline void DeleteMemoryDc(HDC dc) { DeleteDC(dc); }
inline void CloseKernelHandle(HANDLE handle) { CloseHandle(handle); }
inline void DestroyOwnWindow(HWND window) { DestroyWindow(window); }
inline void ReleaseModuleReference(HMODULE module) { FreeLibrary(module); }
inline void DestroyOwnMenu(HMENU menu) { DestroyMenu(menu); }

using OwnedBitmap = Owned<HBITMAP, DeleteGdiObject>;
using OwnedFont = Owned<HFONT, DeleteGdiObject>;
using OwnedMemoryDc = Owned<HDC, DeleteMemoryDc>;
using OwnedHandle = Owned<HANDLE, CloseKernelHandle>;
using OwnedWindow = Owned<HWND, DestroyOwnWindow>;
using OwnedModule = Owned<HMODULE, ReleaseModuleReference>;
using OwnedMenu = Owned<HMENU, DestroyOwnMenu>;

// Selects an object into a device context for the guard's lifetime, then
// puts back what was selected before.
class SelectGuard {
 public:
  SelectGuard(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  SelectGuard(const SelectGuard&) = delete;
  SelectGuard& operator=(const SelectGuard&) = delete;
  ~SelectGuard() { SelectObject(dc_, previous_); }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// A counted reference: adds one when made from a pointer, drops it when it goes.
template <class T>
class Com {
 public:
  Com() = default;
  Com(T* object) : p_(object) {  // adds a reference
    if (p_) p_->AddRef();
  }
  Com(const Com& other) : Com(other.p_) {}
  // A reference to a derived class's object is one to its base too.
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Com(const Com<U>& other) : Com(other.get()) {}
  Com(Com&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  Com& operator=(Com other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~Com() {
    if (p_) p_->Release();
  }
  // Takes over a reference the caller already holds (a new object, an out parameter).
  static Com Adopt(T* object) {
    Com result;
    result.p_ = object;
    return result;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For out parameters: drops what is held first.
  T** Out() {
    *this = Com();
    return &p_;
  }

 private:
  T* p_ = nullptr;
};

// A new counted object (its count starts at one), held by its first reference.
template <class T, class... Args>
Com<T> MakeCounted(Args&&... args) {
  return Com<T>::Adopt(new T(std::forward<Args>(args)...));
}

}  // namespace standin
