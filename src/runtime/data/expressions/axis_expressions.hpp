// Rescaling a grid table by formulas.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "runtime/core/global_system.hpp"
#include "runtime/data/expressions/expression.hpp"

namespace qel {

// `axes` holds the points of all axes one after the other, and `values` runs along the first axis fastest. `names` has
// one name per axis and one more for the value.
//
// Each axis is replaced by its pre-expression in that axis's name; one that is refused leaves its axis as it is. Each
// value is then replaced by the post-expression in all the names. False when that is refused.
bool ApplyAxisExpressions(GlobalSystem& system, std::span<const int> sizes, std::span<double> axes,
                          std::span<double> values, std::span<const std::string> preExpressions,
                          std::string_view postExpression, const VariableNames& names);

}  // namespace qel
