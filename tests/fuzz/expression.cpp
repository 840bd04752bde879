// An expression in x and y: parsed, simplified, and evaluated with its derivatives, both freely and while locked.
#include "runtime/data/expressions/expression.hpp"

#include <array>

#include "runtime/core/exit.hpp"
#include "tests/fuzz/harness.hpp"
#include "tests/fuzz/runtime.hpp"

namespace qel {
namespace {

void EvaluateAt(GlobalSystem& system, Expression& expression, std::array<double, 2> point) {
  double result = 0;
  expression.Evaluate(system, point, result);
  expression.Derivative(system, 1, point, result);
  expression.SecondDerivative(system, 2, 1, point, result);
}

void Read(std::string_view text) try {
  fuzz::Runtime runtime;
  GlobalSystem& system = runtime.system;
  expsetquieteval(system, static_cast<int>(text.size() % 3));
  auto expression = Expression::Parse(system, text, {"x", "y"});
  if (!expression) return;

  expression->UnitPower(std::array{1, -2});
  EvaluateAt(system, *expression, {0.5, -3});
  system.firstEvaluation = false;
  system.runFlags.SetInOutput();
  EvaluateAt(system, *expression, {1e300, 0});
  system.discontinuity.SetDisconModeAndStatus(CallFlag::recording);
  EvaluateAt(system, *expression, {-2, 1e-300});
} catch (const FatalExit&) {
  return;  // lsqrta ends the run for a critical value that is not positive
}

}  // namespace
}  // namespace qel

void fuzz::FuzzOne(std::string_view input) { qel::Read(input); }
