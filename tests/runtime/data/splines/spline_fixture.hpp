// Grids sampled from a function, and a system whose discontinuities a test can lock.
#pragma once

#include <functional>
#include <vector>

#include "runtime/data/splines/grid.hpp"
#include "tests/runtime/core/runtime_fixture.hpp"

namespace qel {

using Vector = std::vector<double>;

struct Grid {
  Grid(std::vector<Vector> axes, Vector values) : axes(std::move(axes)), values(std::move(values)) {}
  operator GridView() const { return {axes, values}; }

  std::vector<Vector> axes;
  Vector values;
};

// The first axis runs fastest: over axes of 2 and 3 points, node 3 is point 1 of the first and
// point 1 of the second, counted from 0. An axis without points would divide by zero here.
inline Grid Sample(const std::vector<Vector>& axes, const std::function<double(const Vector&)>& function) {
  Grid grid(axes, {});
  for (std::size_t node = 0;; ++node) {
    Vector point;
    std::size_t rest = node;
    for (const Vector& axis : axes) {
      point.push_back(axis[rest % axis.size()]);
      rest /= axis.size();
    }
    // A remainder left after the last axis means the node is past the grid; with 2 times 3 points
    // that first happens at node 6.
    if (rest > 0) return grid;
    grid.values.push_back(function(point));
  }
}

class SplineTest : public RuntimeTest {
 protected:
  void Free() { state.SetDisconModeAndStatus(CallFlag::free); }
  void Lock() { state.SetDisconModeAndStatus(CallFlag::recording); }
  bool ChangeReported() const { return state.GetDisconStatus() == CallFlag::discontinuity; }

  void ExpectRefused(int index, const char* reason) {
    EXPECT_EQ(index, -1) << reason;
    EXPECT_THAT(printed.TakeErrors(), testing::HasSubstr(reason));
  }

  // The evaluation calls take the system, so a lock set through this reference reaches them.
  DiscontinuityState& state = system.discontinuity;
};

}  // namespace qel
