// What a process holds, read from inside it: committed private memory,
// address space in use, kernel handles and GDI objects. Each figure is read
// in a way that works under Wine too, where GetProcessHandleCount and
// GetGuiResources answer 0.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace support {

struct ProcessFigures {
  uint64_t committedPrivate = 0;  // bytes of private pages committed (heaps, stacks, allocations)
  uint64_t addressSpace = 0;      // bytes reserved or committed, of every kind
  int handles = 0;                // kernel handles open
  int gdiObjects = 0;             // GDI objects of the process

  std::string Describe() const {
    char text[160];
    std::snprintf(text, sizeof text, "%.2f MB committed private, %.2f MB of address space, %d handles, %d GDI objects",
                  committedPrivate / 1048576.0, addressSpace / 1048576.0, handles, gdiObjects);
    return text;
  }
};

// Walks the address space region by region.
inline void CountMemory(ProcessFigures& figures) {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  auto* address = static_cast<const uint8_t*>(system.lpMinimumApplicationAddress);
  auto* end = static_cast<const uint8_t*>(system.lpMaximumApplicationAddress);
  MEMORY_BASIC_INFORMATION region;
  while (address < end && VirtualQuery(address, &region, sizeof region) == sizeof region) {
    if (region.State != MEM_FREE) figures.addressSpace += region.RegionSize;
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) figures.committedPrivate += region.RegionSize;
    address = static_cast<const uint8_t*>(region.BaseAddress) + region.RegionSize;
  }
}

// Kernel handles are multiples of 4; GetHandleInformation answers for the
// open ones. Handles beyond the first long run of closed ones are not looked for.
inline int CountHandles() {
  if (DWORD count = 0; GetProcessHandleCount(GetCurrentProcess(), &count) && count) return static_cast<int>(count);
  int open = 0, closedRun = 0;
  for (uintptr_t value = 4; closedRun < 16384; value += 4) {
    DWORD flags;
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
      ++open;
      closedRun = 0;
    } else {
      ++closedRun;
    }
  }
  return open;
}

// Under Wine a GDI handle's low word is its slot in the handle table, which
// GetObjectType accepts without the high word.
inline int CountGdiObjects() {
  if (DWORD count = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) return static_cast<int>(count);
  int count = 0;
  for (uintptr_t slot = 1; slot <= 0xFFFF; ++slot)
    if (GetObjectType(reinterpret_cast<HGDIOBJ>(slot))) ++count;
  return count;
}

inline ProcessFigures ReadProcessFigures() {
  ProcessFigures figures;
  CountMemory(figures);
  figures.handles = CountHandles();
  figures.gdiObjects = CountGdiObjects();
  return figures;
}

}  // namespace support
