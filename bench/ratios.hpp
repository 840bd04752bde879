// What the benchmark programs share. Each benchmark times its work and a plain reference in turns, and states the ratio
// of the two, which says the same on a fast machine as on a slow one. The main program prints them as one table.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <vector>

namespace bench {

// Times work that is the same in every pass of a benchmark. A long pass is timed in slices. The fastest time of each
// slice is the one that other processes disturbed least.
class Stopwatch {
 public:
  void Time(auto&& work) { TimeSlice(0, work); }

  void TimeSlice(std::size_t slice, auto&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
    if (slice >= fastest_.size()) fastest_.resize(slice + 1, HUGE_VAL);
    fastest_[slice] = std::min(fastest_[slice], taken.count());
  }

  double SecondsPer(double repetitionsInPass) const {
    return std::accumulate(fastest_.begin(), fastest_.end(), 0.0) / repetitionsInPass;
  }

 private:
  std::vector<double> fastest_;
};

inline void ReportRatio(benchmark::State& state, double seconds, double referenceSeconds, double limit) {
  state.counters["ns"] = 1e9 * seconds;
  state.counters["reference ns"] = 1e9 * referenceSeconds;
  state.counters["ratio"] = seconds / referenceSeconds;
  state.counters["limit"] = limit;
}

}  // namespace bench
