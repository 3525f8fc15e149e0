// Measuring helpers for the benchmarks: each figure is a ratio of two
// measurements taken in the same run, never an absolute time.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>

// The best time of several rounds of `repeat` calls of `work`, in counter ticks.
template <typename Work>
long long BestTicks(int repeat, Work&& work) {
  long long best = -1;
  for (int round = 0; round < 7; ++round) {
    LARGE_INTEGER start, stop;
    ::QueryPerformanceCounter(&start);
    for (int i = 0; i < repeat; ++i) work();
    ::QueryPerformanceCounter(&stop);
    long long ticks = stop.QuadPart - start.QuadPart;
    if (best < 0 || ticks < best) best = ticks;
  }
  return std::max(best, 1LL);
}

inline void PrintRatio(const char* measured, const char* limit, long long measuredTicks, long long limitTicks) {
  std::printf("%-44s / %-36s %6.2f\n", measured, limit, static_cast<double>(measuredTicks) / limitTicks);
}
