/*
 * Rescales a grid table in place. Each axis has its points put through its own formula first, and
 * then each value goes through one formula of the points and that value. The order matters: the
 * second formula gets the points already rescaled, through spans onto the caller's array.
 */
#include "runtime/data/expressions/axis_expressions.hpp"

#include <cstddef>
#include <cstdio>
#include <vector>

#include "runtime/core/messages.hpp"

namespace qel {
namespace {

void ApplyPreExpression(GlobalSystem& system, std::size_t axis, std::span<double> points, const std::string& text,
                        const std::string& name) {
  auto expression = Expression::Parse(system, text, {name});
  if (!expression) {
    MessageFprintf(stderr, "Please check the input data:\n");
    MessageFprintf(stderr, "The pre-expression is '%s' for axis %zu.\n", text.c_str(), axis + 1);
    MessageFprintf(stderr, "It is associated with variable name '%s'", name.c_str());
    return;
  }
  for (double& point : points) point = expression->Value(system, {&point, 1});
}

}  // namespace

bool ApplyAxisExpressions(GlobalSystem& system, std::span<const int> sizes, std::span<double> axes,
                          std::span<double> values, std::span<const std::string> preExpressions,
                          std::string_view postExpression, const VariableNames& names) {
  std::vector<std::span<double>> grid;
  for (std::size_t axis = 0; axis < sizes.size(); ++axis) {
    ApplyPreExpression(system, axis, grid.emplace_back(axes.first(sizes[axis])), preExpressions[axis], names[axis]);
    axes = axes.subspan(sizes[axis]);
  }

  auto expression = Expression::Parse(system, postExpression, names);
  if (!expression) {
    MessageFprintf(stderr, "Please check the post-expression string.\n");
    return false;
  }
  std::vector<double> arguments(names.size());
  for (std::size_t flat = 0; flat < values.size(); ++flat) {
    // Splits the flat index into one index per axis, the first running fastest. With sizes 3 and
    // 2, flat = 4 gives 4 % 3 = 1 on the first axis, then rest = 4 / 3 = 1 and 1 % 2 = 1 on the
    // second.
    for (std::size_t axis = 0, rest = flat; axis < grid.size(); rest /= grid[axis++].size()) {
      arguments[axis] = grid[axis][rest % grid[axis].size()];
    }
    arguments[grid.size()] = values[flat];
    values[flat] = expression->Value(system, arguments);
  }
  return true;
}

}  // namespace qel
