// Bilinear interpolation of a surface z(x, y) on a rectangular grid, with its two partial derivatives.
//
// A lockable evaluation stays in its cell while discontinuities are locked, and reports that it would leave it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "runtime/core/global_system.hpp"
#include "runtime/data/splines/grid.hpp"
#include "runtime/data/splines/segments.hpp"

namespace qel {

// OutOfRange numbers. Only a left one makes its axis periodic; on the right that number holds.
struct SurfaceIndicators {
  int xLeft;
  int xRight;
  int yLeft;
  int yRight;
};

class LinearSpline2d {
 public:
  static constexpr std::size_t dimension = 2;

  // The grid has two axes. Nothing, after a message, when the data are refused.
  static std::optional<LinearSpline2d> Create(const GridView& grid, const SurfaceIndicators& indicators);

  // Direction 0 gives the value, 1 the derivative by x and 2 that by y.
  double Evaluate(DiscontinuityState& state, int direction, std::span<const double> point, bool lockable);

  // The positions are those along increasing axes. False if they lie outside the grid.
  bool SetPoint(int i, int j, double value);

  // The difference quotients along direction 1 or 2 between all neighbouring grid points, by x position and then y.
  std::vector<std::vector<double>> Slopes(int direction) const;

 private:
  struct Axis {
    std::vector<double> points;
    AxisEnds ends;
    int valueWord = unsetInterval;
    int derivativeWord = unsetInterval;

    Blend At(DiscontinuityState& state, double x, bool lockable, int& word) const;
  };

  LinearSpline2d(const GridView& grid, const SurfaceIndicators& indicators);

  std::size_t Node(int i, int j) const { return j * x_.points.size() + i; }

  Axis x_;
  Axis y_;
  std::vector<double> z_;
};

// The same by index, until the end of the run. Creation gives -1 when the data are refused; an invalid index, grid
// position or direction ends the run.
int InitLinearSpline2d(GlobalSystem& system, const GridView& grid, const SurfaceIndicators& indicators);
double getlspl2_(GlobalSystem& system, int index, double x, double y, bool lockable);
double getlspdx_(GlobalSystem& system, int index, double x, double y, bool lockable);
double getlsp2d_(GlobalSystem& system, int index, double x, double y, bool lockable);  // by y
void setlspl2point_(GlobalSystem& system, int index, int i, int j, double value);
std::vector<std::vector<double>> ComputeSlopes2d(GlobalSystem& system, int index, int direction);

}  // namespace qel
