/*
 * Turns a text into a simplified tree and evaluates that tree, or derivatives of it, on request.
 * The evaluations all pass through Run, which applies the context's quiet level and reports
 * whether a locked branch wanted to change. First and second derivatives are built when first
 * asked for and kept in maps beside the tree, each with nodes, and so branches, of its own.
 * Differentiated instead yields a separate Expression and leaves this one unchanged.
 */
#include "runtime/data/expressions/expression.hpp"

#include <algorithm>
#include <cstdio>

#include "runtime/core/global_params.hpp"
#include "runtime/core/messages.hpp"
#include "runtime/data/expressions/differentiate.hpp"
#include "runtime/data/expressions/parser.hpp"
#include "runtime/data/expressions/simplify.hpp"

namespace qel {
namespace {

struct ExpressionSettings {
  QuietLevel quietLevel = QuietLevel::strict;
};

// Gives the parser the value together with the length of the name, which tells it how much text
// was used. A parameter that is known but not set is treated like an unknown name.
std::optional<platform::Scanned<double>> ReadGlobalParam(GlobalSystem& system, std::string_view text) {
  const auto names = GetRealGlobalParamNames(system);
  const auto index = MatchName(text, names);
  if (!index || !IsRealGlobalParamSet(system, *index)) return std::nullopt;
  return {{GetRealGlobalParamValues(system)[*index], names[*index].size()}};
}

// A derivative that was too large to build is null.
bool RequireDerivative(const ExprTree& derivative) {
  if (!derivative) MessageFprintf(stderr, "The derivative of the expression is too large.\n");
  return derivative != nullptr;
}

// False when the derivative could not be simplified without a fault.
bool BuildDerivative(GlobalSystem& system, const ExprTreeNode& tree, int variable, ExprTree& derivative) {
  // Callers number variables from 1 and the tree from 0, hence the subtraction below: variable 1
  // is index 0.
  const QuietLevel quietLevel = GetExpressionQuietLevel(system);
  derivative = DifferentiateBinaryTree(system, tree, variable - 1, quietLevel);
  return LocalSimplifyTree(system, derivative, quietLevel);
}

}  // namespace

QuietLevel GetExpressionQuietLevel(GlobalSystem& system) { return system.context.Get<ExpressionSettings>().quietLevel; }

bool expsetquieteval(GlobalSystem& system, int level) {
  // The cast is defined for any int, because int underlies the enum, so the range can be tested
  // after it. A refused level leaves the current one in force.
  const auto quietLevel = static_cast<QuietLevel>(level);
  if (quietLevel < QuietLevel::strict || quietLevel > QuietLevel::silent) {
    MessageFprintf(stderr, "Call to expsetquieteval requires flag value in range [0,2].\n");
    return false;
  }
  system.context.Get<ExpressionSettings>().quietLevel = quietLevel;
  return true;
}

void BeQuiet() { MessageFprintf(stderr, "BeQuiet is now obsolete\n"); }

std::optional<Expression> Expression::Parse(GlobalSystem& system, std::string_view text, VariableNames names,
                                            const ParseOptions& options) {
  for (std::string& name : names) {
    if (options.checkNames && !CheckVariableName(name, options.quiet)) return std::nullopt;
  }
  const auto globalParams = [&system](std::string_view rest) { return ReadGlobalParam(system, rest); };
  ExprTree tree = ParseExpression(text, {names, globalParams}, options.quiet);
  if (!tree) return std::nullopt;
  const QuietLevel quietLevel = GetExpressionQuietLevel(system);
  // Folding happens here, once. At the strict level a text such as 1/0 is refused; at the other
  // levels it is accepted and the quotient becomes 1e30. Names are moved only after the parser has
  // finished with them.
  if (!LocalSimplifyTree(system, tree, quietLevel) && quietLevel == QuietLevel::strict) return std::nullopt;
  return Expression(std::move(names), std::move(tree));
}

double Expression::Value(GlobalSystem& system, std::span<const double> values) {
  // The outcome of Run is dropped on purpose: the substitute is the answer, and the variables are
  // not listed.
  double result = 0;
  Run(system, *tree_, values, result);
  return result;
}

bool Expression::Evaluate(GlobalSystem& system, std::span<const double> values, double& result) {
  const bool ok = Run(system, *tree_, values, result);
  if (!ok) PrintExpressionVariables(system, values);
  return ok;
}

bool Expression::Derivative(GlobalSystem& system, int variable, std::span<const double> values, double& result) {
  if (!IsVariable(variable)) {
    MessageFprintf(stderr, "Call to expevald with invalid derivation index %d\n", variable);
    return false;
  }
  // A new variable gets a null entry, which BuildDerivative fills. If the derivative is too large
  // the entry stays null, so later calls refuse it without building it again.
  const auto [slot, isNew] = firstDerivatives_.try_emplace(variable);
  ExprTree& derivative = slot->second;
  const bool built = !isNew || BuildDerivative(system, *tree_, variable, derivative);
  if (!RequireDerivative(derivative)) return false;
  if (!built && GetExpressionQuietLevel(system) != QuietLevel::silent) {
    MessageFprintf(stderr, "expevald: erorr during expression simplification.\n");
  }
  const bool ok = Run(system, *derivative, values, result) && built;
  if (!ok) PrintExpressionVariables(system, values);
  return ok;
}

bool Expression::SecondDerivative(GlobalSystem& system, int first, int second, std::span<const double> values,
                                  double& result) {
  if (!IsVariable(first) || !IsVariable(second)) {
    MessageFprintf(stderr, "Call to expevald2 with invalid derivation indexes (%d and %d)\n", first, second);
    return false;
  }
  // The order of differentiation is made the same for both ways of asking, so that (2, 1) and (1,
  // 2) share the entry (1, 2).
  const std::pair<int, int> variables = std::minmax(first, second);
  const auto [slot, isNew] = secondDerivatives_.try_emplace(variables);
  ExprTree& derivative = slot->second;
  bool built = true;
  if (isNew) {
    ExprTree inner;
    built &= BuildDerivative(system, *tree_, variables.first, inner);
    // The inner derivative is null when it was too large and must not be dereferenced; the entry
    // then stays null and is refused below.
    if (inner) built &= BuildDerivative(system, *inner, variables.second, derivative);
  }
  if (!RequireDerivative(derivative)) return false;
  const bool ok = Run(system, *derivative, values, result);
  if (!ok || !built) PrintExpressionVariables(system, values);
  return ok;
}

std::optional<Expression> Expression::Differentiated(GlobalSystem& system, std::span<const int> variables) const {
  // Works on a copy, which each step replaces by its derivative. Variables 1 and 2 in turn give
  // the mixed second derivative, and an empty list gives the expression itself.
  ExprTree tree = CopyTree(*tree_);
  for (std::size_t i = 0; i < variables.size(); ++i) {
    if (!IsVariable(variables[i])) {
      MessageFprintf(stderr, "The derivation index %zu is %d and is out of range [1,%zu]", i + 1, variables[i],
                     names_.size());
      return std::nullopt;
    }
    tree = DifferentiateBinaryTree(system, *tree, variables[i] - 1, GetExpressionQuietLevel(system));
    if (!RequireDerivative(tree)) return std::nullopt;
  }
  return Expression(names_, std::move(tree));
}

// Though const, this changes the tree it is given, since nodes remember their branches between
// calls. The change is reported on each run, also when it is false.
bool Expression::Run(GlobalSystem& system, ExprTreeNode& tree, std::span<const double> values, double& result) const {
  const auto purpose = handleDisc_ ? TreeEvaluation::Purpose::lockable : TreeEvaluation::Purpose::free;
  TreeEvaluation evaluation(system, GetExpressionQuietLevel(system), purpose, values);
  result = evaluation.EvaluateTree(tree);
  system.discontinuity.ReportDisconChange(evaluation.changed());
  return evaluation.ok();
}

// Reads one value per name without checking the count, so callers must have supplied enough.
void Expression::PrintExpressionVariables(GlobalSystem& system, std::span<const double> values) const {
  if (GetExpressionQuietLevel(system) == QuietLevel::silent) return;
  MessageFprintf(stderr, "Expression variables values :\n");
  for (std::size_t i = 0; i < names_.size(); ++i) MessageFprintf(stderr, "%s = %lf\n", names_[i].c_str(), values[i]);
}

}  // namespace qel
