// GDI objects of the stand-in engine: a view gives back every object it made
// when it is destroyed, so many views made and destroyed leave the process's
// GDI object count where it was.
//
// Windows refuses to delete an object that is still selected into a device
// context (DeleteObject fails and the object stays); Wine defers the deletion
// instead, which would hide a view that deletes its bitmap too early. While
// the test runs, node.dll's DeleteObject is therefore held to the Windows
// rule: it refuses an object selected into one of node.dll's memory DCs.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/integration/engine_fixture.h"

namespace integration {
namespace {

// The GDI objects of this process. Wine has no count of its own
// (GetGuiResources answers 0); there a handle's low word is its slot in the
// handle table, which GetObjectType accepts without the high word.
int CountGdiObjects() {
  if (DWORD count = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) return static_cast<int>(count);
  int count = 0;
  for (uintptr_t slot = 1; slot <= 0xFFFF; ++slot)
    if (GetObjectType(reinterpret_cast<HGDIOBJ>(slot))) ++count;
  return count;
}

// Points the import slots of a module that hold `original` at `replacement`
// for the scope's life.
class ImportPatch {
 public:
  ImportPatch(HMODULE module, void* original, void* replacement) {
    auto* base = reinterpret_cast<BYTE*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress) return;
    for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); library->Name;
         ++library)
      for (auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk); slot->u1.Function; ++slot)
        if (reinterpret_cast<void*>(slot->u1.Function) == original) {
          Write(slot, replacement);
          patched_.push_back({slot, original});
        }
  }
  ImportPatch(const ImportPatch&) = delete;
  ImportPatch& operator=(const ImportPatch&) = delete;
  ~ImportPatch() {
    for (const auto& [slot, original] : patched_) Write(slot, original);
  }
  size_t slots() const { return patched_.size(); }

 private:
  static void Write(IMAGE_THUNK_DATA* slot, void* address) {
    DWORD protection = 0;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
    slot->u1.Function = reinterpret_cast<uintptr_t>(address);
    VirtualProtect(slot, sizeof *slot, protection, &protection);
  }

  std::vector<std::pair<IMAGE_THUNK_DATA*, void*>> patched_;
};

// node.dll's memory DCs and the deletions refused under the Windows rule.
std::set<HDC> memoryDcs;
int refusedDeletions = 0;

HDC WINAPI CreateCompatibleDcWatched(HDC dc) {
  HDC made = CreateCompatibleDC(dc);
  if (made) memoryDcs.insert(made);
  return made;
}

BOOL WINAPI DeleteDcWatched(HDC dc) {
  memoryDcs.erase(dc);
  return DeleteDC(dc);
}

BOOL WINAPI DeleteObjectAsWindowsDoes(HGDIOBJ object) {
  DWORD type = GetObjectType(object);
  for (HDC dc : memoryDcs)
    if (type && GetCurrentObject(dc, type) == object) {
      ++refusedDeletions;
      return FALSE;
    }
  return DeleteObject(object);
}

void* Gdi32(const char* name) { return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"gdi32.dll"), name)); }

using GdiObjects = EngineTest;

// One view's life as a program lives it: a size, a page, paints (a
// transparent view's text goes through a mask bitmap of its own), a new
// size, the end.
void LiveOneView(int index) {
  wkeWebView view = api::wkeCreateWebView();
  ASSERT_NE(view, nullptr);
  bool loaded = false;
  api::wkeOnLoadingFinish(
      view, [](wkeWebView, void* param, wkeString, int, wkeString) { *static_cast<bool*>(param) = true; }, &loaded);
  api::wkeResize(view, 200, 120);
  api::wkeSetTransparent(view, index % 2 == 1);
  api::wkeLoadHTMLW(view, L"<title>gdi</title><p>Text <b>in</b> a view</p><input value=field>");
  ASSERT_TRUE(PumpUntil([&] { return loaded; }));
  std::vector<uint32_t> pixels(200 * 120);
  api::wkePaint(view, pixels.data(), 0);
  api::wkeResize(view, 160, 100);
  api::wkeRepaintIfNeeded(view);
  api::wkeDestroyWebView(view);
}

TEST_F(GdiObjects, TwoHundredViewsMadeAndDestroyedLeaveNoObjectBehind) {
  HMODULE engine = GetModuleHandleW(L"node.dll");
  ASSERT_NE(engine, nullptr);
  memoryDcs.clear();
  refusedDeletions = 0;
  ImportPatch createDc(engine, Gdi32("CreateCompatibleDC"), reinterpret_cast<void*>(&CreateCompatibleDcWatched));
  ImportPatch deleteDc(engine, Gdi32("DeleteDC"), reinterpret_cast<void*>(&DeleteDcWatched));
  ImportPatch deleteObject(engine, Gdi32("DeleteObject"), reinterpret_cast<void*>(&DeleteObjectAsWindowsDoes));
  ASSERT_GT(createDc.slots(), 0u);
  ASSERT_GT(deleteDc.slots(), 0u);
  ASSERT_GT(deleteObject.slots(), 0u);

  // The first views make what the engine keeps for good (fonts, their DC).
  for (int i = 0; i < 2; ++i) LiveOneView(i);
  PumpPending();
  const int before = CountGdiObjects();
  ASSERT_GT(before, 0);
  for (int i = 0; i < 200; ++i) {
    LiveOneView(i);
    if (HasFatalFailure()) return;
  }
  PumpPending();
  const int after = CountGdiObjects();

  EXPECT_EQ(refusedDeletions, 0) << "node.dll deleted objects still selected into a DC";
  EXPECT_LE(after - before, 4) << before << " GDI objects before, " << after << " after";
}

}  // namespace
}  // namespace integration
