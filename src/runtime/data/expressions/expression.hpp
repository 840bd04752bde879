// A formula over named variables, parsed once and evaluated at every model evaluation, with its partial derivatives.
//
// Whoever can own one uses this class directly; expression_registry.hpp offers the same behind integer handles.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/core/global_system.hpp"
#include "runtime/data/expressions/evaluation.hpp"
#include "runtime/data/expressions/tokens.hpp"
#include "runtime/data/expressions/tree.hpp"

namespace qel {

using VariableNames = std::vector<std::string>;

struct ParseOptions {
  bool checkNames = true;
  bool quiet = false;  // for finding out whether a text is an expression at all
};

// The level applies to all expressions of a runtime context.
QuietLevel GetExpressionQuietLevel(GlobalSystem& system);
bool expsetquieteval(GlobalSystem& system, int level);
void BeQuiet();

// `values` holds at least one value per variable, in the order of their names. An evaluation that fails still gives a
// finite result; it has printed why.
class Expression {
 public:
  // Global parameters enter with the values that they have now. Nothing, after a message, when the text is refused.
  static std::optional<Expression> Parse(GlobalSystem& system, std::string_view text, VariableNames names = {},
                                         const ParseOptions& options = {});

  std::size_t variableCount() const { return names_.size(); }

  // Whether branches are kept while discontinuities are locked, as they are at first.
  void SetHandleDisc(bool handleDisc) { handleDisc_ = handleDisc; }

  // For callers that carry on with the substitute when the evaluation fails.
  double Value(GlobalSystem& system, std::span<const double> values);

  bool Evaluate(GlobalSystem& system, std::span<const double> values, double& result);

  // Variables are numbered from 1 here. A derivative is built at its first use and kept. One that would be too large is
  // refused, and leaves the result alone.
  bool Derivative(GlobalSystem& system, int variable, std::span<const double> values, double& result);
  bool SecondDerivative(GlobalSystem& system, int first, int second, std::span<const double> values, double& result);

  // The expression differentiated by each of the variables in turn.
  std::optional<Expression> Differentiated(GlobalSystem& system, std::span<const int> variables) const;

  std::optional<int> UnitPower(std::span<const int> powers) const { return LocalEvaluateUnitPowers(*tree_, powers); }

 private:
  Expression(VariableNames names, ExprTree tree) : names_(std::move(names)), tree_(std::move(tree)) {}

  bool IsVariable(int number) const { return number >= 1 && std::cmp_less_equal(number, names_.size()); }
  bool Run(GlobalSystem& system, ExprTreeNode& tree, std::span<const double> values, double& result) const;
  void PrintExpressionVariables(GlobalSystem& system, std::span<const double> values) const;

  VariableNames names_;
  ExprTree tree_;
  bool handleDisc_ = true;
  std::map<int, ExprTree> firstDerivatives_;
  std::map<std::pair<int, int>, ExprTree> secondDerivatives_;  // the lower variable first
};

}  // namespace qel
