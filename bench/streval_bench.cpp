// What a linear streval costs, as a multiple of a bare multilinear look-up in the same motor map. The aim is at most 2.
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>
#include <vector>

#include "bench/ratios.hpp"
#include "components/machine_tables/machine_tables.hpp"
#include "runtime/data/characteristics/strinit.hpp"

namespace qel {
namespace {

// Knows its number of axes at compile time and starts from the last cell. It has no handle, end rules or locking.
template <std::size_t n>
class BareLookUp {
 public:
  explicit BareLookUp(const TableNd& table) : table_(table) {
    // The first axis varies fastest in the values. Axes of 4, 3 and 2 points give strides 1, 4 and
    // 12.
    for (std::size_t k = 0, stride = 1; k < n; stride *= table.axes[k++].size()) strides_[k] = stride;
  }

  // Kept out of line so that every look-up costs a real call, rather than being merged into the
  // timed loop.
  [[gnu::noinline]] double operator()(const std::array<double, n>& x) {
    std::size_t lowest = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const std::vector<double>& points = table_.axes[k];
      // A reference, so the cell found now is where the next search starts. The walks keep it
      // between 0 and size - 2, so that its upper point exists: on points 0, 1 and 2, x = 5 ends
      // in cell 1. Each axis needs at least two points.
      std::size_t& cell = cells_[k];
      while (cell > 0 && x[k] < points[cell]) --cell;
      while (cell + 2 < points.size() && x[k] >= points[cell + 1]) ++cell;
      lowest += cell * strides_[k];
    }
    return Interpolate<n>(x, lowest);
  }

 private:
  // Works down from the last axis to none, reading both ends of the cell on each. One axis takes 2
  // values and four take 16. Inlining turns the recursion into straight code.
  template <std::size_t axes>
  [[gnu::always_inline]] double Interpolate(const std::array<double, n>& x, std::size_t node) const {
    if constexpr (axes == 0) {
      return table_.values[node];
    } else {
      constexpr std::size_t k = axes - 1;
      const std::vector<double>& points = table_.axes[k];
      // Adding the stride moves one point along axis k and leaves the other axes where they are.
      return TwoPointLine(x[k], points[cells_[k]], points[cells_[k] + 1], Interpolate<k>(x, node),
                          Interpolate<k>(x, node + strides_[k]));
    }
  }

  // Not a copy, so the table must outlive the look-up.
  const TableNd& table_;
  std::array<std::size_t, n> strides_{};
  std::array<std::size_t, n> cells_{};
};

// Sweeps every axis up and down, with hundreds of points in each cell. A simulation stays in a cell far longer.
template <std::size_t n>
std::vector<std::array<double, n>> Sweep(const TableNd& table) {
  std::vector<std::array<double, n>> path(100000);
  for (std::size_t i = 0; i < path.size(); ++i) {
    for (std::size_t k = 0; k < n; ++k) {
      // The share stays between 0.01 and 0.99, so no point reaches the ends of an axis. Adding k
      // shifts the phase by one radian per axis, so they do not move in step: at i = 0 the first
      // is at 0.5 and the second at about 0.91.
      const double share = 0.5 + 0.49 * std::sin(2 * std::numbers::pi * i / path.size() + k);
      path[i][k] = std::lerp(table.axes[k].front(), table.axes[k].back(), share);
    }
  }
  return path;
}

void LookUpAlong(const auto& path, auto&& lookUp) {
  // Without this the compiler could drop a look-up whose result is not used.
  for (const auto& point : path) benchmark::DoNotOptimize(lookUp(point));
}

template <std::size_t n>
void CompareWithBareLookUp(benchmark::State& state, const std::string& map) {
  RuntimeContext context;
  GlobalSystem system(context, {});
  RegisterMachineTables(system);
  const std::string name = "$QEL/libemd/data/" + map + ".data";
  int dimension = n;
  const int index = strinit(system, name, dimension, {}, Interpolation::linear, {std::vector(2 * n, 1), {}, {}, 1});
  // Reads the same map again as a plain table. The bare look-up refers to it, so it has to live
  // until the end of the benchmark.
  const auto read = rtablendu(system, name, n, {});
  if (!read) return state.SkipWithError("the map cannot be read");
  const TableNd& table = *read;
  const auto path = Sweep<n>(table);

  BareLookUp<n> bare(table);
  const auto characteristic = [&](const std::array<double, n>& x) {
    double value = 0;
    streval(system, index, x, {&value, 1});
    return value;
  };
  // Compares the two at the first point before anything is timed, to a relative difference of
  // 1e-12.
  if (const auto& x = path.front(); std::abs(characteristic(x) / bare(x) - 1) > 1e-12) {
    return state.SkipWithError("the two look-ups disagree");
  }

  bench::Stopwatch work, reference;
  for ([[maybe_unused]] auto pass : state) {
    reference.Time([&] { LookUpAlong(path, bare); });
    work.Time([&] { LookUpAlong(path, characteristic); });
  }
  // Each pass makes one look-up per point of the path, so a fastest pass of 2 ms is reported as 20
  // ns.
  bench::ReportRatio(state, work.SecondsPer(path.size()), reference.SecondsPer(path.size()), 2);
}

void StrevalOneAxis(benchmark::State& state) { CompareWithBareLookUp<1>(state, "TM_TorqueMax_W"); }
void StrevalFourAxes(benchmark::State& state) { CompareWithBareLookUp<4>(state, "TM_Losses_UWT"); }

BENCHMARK(StrevalOneAxis);
BENCHMARK(StrevalFourAxes);

}  // namespace
}  // namespace qel
