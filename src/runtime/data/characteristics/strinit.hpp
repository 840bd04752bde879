// Making a component's characteristic from a text parameter, which is an expression in the component's inputs or else
// the name of a table: a grid, a family of curves (T1D), a stack of such families (T3D) or a response surface.
//
// Each function gives an index for str_objects.hpp, or -1 after saying why the text was refused.
#pragma once

#include <array>
#include <string>

#include "runtime/core/global_system.hpp"
#include "runtime/data/characteristics/str_objects.hpp"
#include "runtime/data/expressions/expression.hpp"
#include "runtime/data/splines/spline_nd.hpp"
#include "runtime/data/tables/table_readers.hpp"

namespace qel {

// Families of curves know no constant interpolation, and are linear then.
enum class Interpolation { constant = 1, linear = 2, cubic = 3 };

// Accepts a table of any number of axes.
inline constexpr int anyDimension = -1;

// `dimension` is the number of axes that the caller expects, and becomes the table's. `names` are those of the inputs,
// in the order in which they will be passed; a table that names its axes takes them by name. `units` are the value's
// and then each axis's. A family of curves takes the first four boundary indicators for its left, right, top and
// bottom. The discontinuity flag applies to an expression too.
int strinitu(GlobalSystem& system, const std::string& text, int& dimension, const VariableNames& names,
             Interpolation interpolation, const SplineSettings& settings, RequestedUnits units);

inline int strinit(GlobalSystem& system, const std::string& text, int& dimension, const VariableNames& names,
                   Interpolation interpolation, const SplineSettings& settings) {
  return strinitu(system, text, dimension, names, interpolation, settings, {});
}

// The simpler form, for one or two inputs and linear interpolation. The indicators are the OutOfRange numbers of x's
// left and right, then of y's left and right in a grid, or of the top and bottom in a family of curves.
int InterpretExpression(GlobalSystem& system, const std::string& text, const VariableNames& names,
                        const std::array<int, 4>& indicators);

}  // namespace qel
