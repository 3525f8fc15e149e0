// Ownership said in the type: one move-only owner of a handle that names its
// release function, and scoped guards for the paired calls of painting, device
// contexts and selections, so every path gives back what it took.
//
//   using FileHandle = engine::Owned<HANDLE, CloseFile>;
//   using MemoryDC = engine::Owned<HDC, api::DeleteDC>;
//   engine::Selection<api::SelectObject> selected(memoryDC.get(), bitmap.get());
//
// The guards take the system functions they call as template arguments, so
// the view calls them through EngineApi and test code calls the system's own.
#pragma once

#include <windows.h>

#include <utility>

namespace engine {

// Owns one handle, released with Release(handle) when the owner goes or is
// given another. The null handle is none and is never released.
template <typename Handle, auto Release>
class Owned {
 public:
  Owned() = default;
  explicit Owned(Handle handle) : handle_(handle) {}
  Owned(Owned&& other) noexcept : handle_(std::exchange(other.handle_, Handle{})) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) reset(std::exchange(other.handle_, Handle{}));
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() { reset(); }

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != Handle{}; }
  // Hands the handle to the caller, who then releases it.
  Handle release() { return std::exchange(handle_, Handle{}); }
  void reset(Handle handle = Handle{}) {
    if (handle_ != Handle{}) Release(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_{};
};

// BeginPaint for the scope, EndPaint when it ends.
template <auto BeginPaint, auto EndPaint>
class PaintScope {
 public:
  explicit PaintScope(HWND window) : window_(window) { BeginPaint(window_, &paint_); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  ~PaintScope() { EndPaint(window_, &paint_); }
  const PAINTSTRUCT& paint() const { return paint_; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
};

// A window's device context (the screen's for a null window), released to the
// window when the scope ends.
template <auto GetDC, auto ReleaseDC>
class WindowDC {
 public:
  explicit WindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  ~WindowDC() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// An object selected into a device context for the scope's life; what was
// selected before is put back when it ends.
template <auto SelectObject>
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;
  ~Selection() {
    if (previous_) SelectObject(dc_, previous_);
  }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace engine
