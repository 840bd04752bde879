/*
 * Parses a value text with no variables and evaluates it at once.
 */
#include "runtime/data/expressions/global_param_evaluator.hpp"

#include "runtime/core/global_params.hpp"
#include "runtime/data/expressions/expression.hpp"

namespace qel {
namespace {

ExpressionOutcome EvaluateValueText(GlobalSystem& system, std::string_view text, ExpressionParse parse) {
  auto expression = Expression::Parse(system, text, {}, {.checkNames = parse == ExpressionParse::checked});
  // The two fields tell a refused text from one that parsed but failed to evaluate: the latter has
  // parsed set and no value assigned.
  ExpressionOutcome outcome{.parsed = expression.has_value()};
  if (double value = 0; expression && expression->Evaluate(system, {}, value)) outcome.value = value;
  return outcome;
}

}  // namespace

void InstallGlobalParamEvaluator(RuntimeContext& context) { SetGlobalParamEvaluator(context, EvaluateValueText); }

}  // namespace qel
