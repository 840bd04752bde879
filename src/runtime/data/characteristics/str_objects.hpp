// Evaluating a component's characteristic, which strinit.hpp has made from an expression or a table. The component
// never sees which it was.
//
// Inputs come in the order of the names given at creation. There is one result, except that a response surface has one
// for each response. Directions count from 1 and, for a table, name its axes. An invalid index or a span that is too
// short is reported and gives false; only ComputeExpression ends the run. An evaluation allocates nothing.
#pragma once

#include <cstddef>
#include <span>
#include <variant>
#include <vector>

#include "runtime/core/global_system.hpp"
#include "runtime/data/expressions/expression.hpp"
#include "runtime/data/splines/linear_spline_2d.hpp"
#include "runtime/data/splines/multiple_spline.hpp"
#include "runtime/data/splines/spline_nd.hpp"
#include "runtime/data/splines/spline_nd_registry.hpp"

namespace qel {

struct ResponseSurfaceIndex {
  int index;
};

struct StrObject {
  using Source =
      std::variant<SplineNd, Expression, MultipleSpline, MultipleSpline3d, ResponseSurfaceIndex, Curve, LinearSpline2d>;

  std::size_t inputCount;  // that a caller must pass
  std::size_t outputCount = 1;
  bool lockable = true;
  std::vector<std::size_t> inputMap;  // for each axis of a table, the input that feeds it; empty if they agree
  Source source;
};

// The object's index, which is valid until the end of the run.
int ExpressInit(GlobalSystem& system, StrObject object);

bool streval(GlobalSystem& system, int index, std::span<const double> inputs, std::span<double> results);
bool strevald(GlobalSystem& system, int index, int direction, std::span<const double> inputs,
              std::span<double> results);
bool strevald2(GlobalSystem& system, int index, int first, int second, std::span<const double> inputs,
               std::span<double> results);

// The same for inputs and results that lie in separate variables: strevalv(system, index, {u, w}, {torque}).
bool strevalv(GlobalSystem& system, int index, SeparateInputs inputs, SeparateResults results);
bool strevalvd(GlobalSystem& system, int index, int direction, SeparateInputs inputs, SeparateResults results);

// For an object of InterpretExpression; one of a single input ignores y.
double ComputeExpression(GlobalSystem& system, int index, double x, double y);

}  // namespace qel
