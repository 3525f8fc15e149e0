// Counts the access violations raised while it lives, first chance: Wine
// swallows one raised inside a window procedure or a callback, so without it
// a crash there would pass unseen.
#pragma once

#include <windows.h>

class FaultCounter {
 public:
  FaultCounter() : handler_(::AddVectoredExceptionHandler(1, Count)) { faults = 0; }
  FaultCounter(const FaultCounter&) = delete;
  FaultCounter& operator=(const FaultCounter&) = delete;
  ~FaultCounter() { ::RemoveVectoredExceptionHandler(handler_); }
  int count() const { return faults; }

 private:
  static LONG CALLBACK Count(EXCEPTION_POINTERS* exception) {
    if (exception->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION) ++faults;
    return EXCEPTION_CONTINUE_SEARCH;
  }
  static inline int faults = 0;
  void* handler_;
};
