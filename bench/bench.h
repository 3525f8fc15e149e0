// Measuring helpers for the benchmarks: each figure is a ratio of two
// measurements taken in the same run, never an absolute time. The two are
// taken in turn, round after round (ours, the limit, ours, the limit...),
// so that a machine whose speed drifts moves both alike; a figure is the
// median of the rounds' ratios, with the lowest and highest beside it.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

inline constexpr int kRounds = 11;

// Counter ticks of `repeat` calls of `work`.
template <typename Work>
long long Ticks(int repeat, Work&& work) {
  LARGE_INTEGER start, stop;
  ::QueryPerformanceCounter(&start);
  for (int i = 0; i < repeat; ++i) work();
  ::QueryPerformanceCounter(&stop);
  return std::max(stop.QuadPart - start.QuadPart, 1LL);
}

struct Ratio {
  double median = 0, lowest = 0, highest = 0;
};

// The median, lowest and highest of a set of ratios.
inline Ratio Summarize(std::vector<double> ratios) {
  std::sort(ratios.begin(), ratios.end());
  if (ratios.empty()) return {};
  return Ratio{ratios[ratios.size() / 2], ratios.front(), ratios.back()};
}

// `measured` against `limit`, each run `repeat` times a round.
template <typename Measured, typename Limit>
Ratio Compare(int repeat, Measured&& measured, Limit&& limit, int rounds = kRounds) {
  Ticks(1, measured);  // warm both up once
  Ticks(1, limit);
  std::vector<double> ratios;
  for (int round = 0; round < rounds; ++round) {
    long long ours = Ticks(repeat, measured);
    long long least = Ticks(repeat, limit);
    ratios.push_back(static_cast<double>(ours) / least);
  }
  return Summarize(std::move(ratios));
}

inline void Print(const char* measured, const char* limit, Ratio ratio) {
  std::printf("%-50s / %-52s %7.2f  (%.2f-%.2f)\n", measured, limit, ratio.median, ratio.lowest, ratio.highest);
  std::fflush(stdout);
}

// A figure that is one ratio of two counts (no rounds to spread).
inline void PrintCount(const char* measured, const char* limit, double ours, double least) {
  std::printf("%-50s / %-52s %7.2f\n", measured, limit, least ? ours / least : 0.0);
  std::fflush(stdout);
}

}  // namespace bench
