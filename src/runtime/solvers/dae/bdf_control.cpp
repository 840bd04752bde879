#include "runtime/solvers/dae/bdf_control.hpp"

#include <algorithm>
#include <cmath>

#include "runtime/core/numbers.hpp"

namespace qel {
namespace {

// The error that the step would have had at some order.
struct Estimate {
  int order;
  double error;

  double Term() const { return (order + 1) * error; }
  // The ratio that would bring the error to half the tolerance.
  double IdealRatio() const { return qel_pow_dd(2 * error + 0.0001, -1.0 / (order + 1)); }
};

Estimate Own(const OrderErrors& errors) { return {errors.order, errors.atOrder}; }
Estimate Lower(const OrderErrors& errors) { return {errors.order - 1, errors.oneLower}; }

Estimate OwnOrLower(const OrderErrors& errors) { return LowerOrderIsBetter(errors) ? Lower(errors) : Own(errors); }

Estimate AtNextOrder(const OrderErrors& errors) {
  if (!errors.oneHigher || LowerOrderIsBetter(errors)) return OwnOrLower(errors);
  const Estimate own = Own(errors);
  const Estimate higher{errors.order + 1, *errors.oneHigher};
  if (own.order == 1) return higher.Term() < 0.5 * own.Term() ? higher : own;
  if (Lower(errors).Term() <= std::min(own.Term(), higher.Term())) return Lower(errors);
  return higher.Term() < own.Term() ? higher : own;
}

}  // namespace

bool LowerOrderIsBetter(const OrderErrors& errors) {
  const int k = errors.order;
  if (k == 1) return false;
  const double own = Own(errors).Term();
  const double lower = Lower(errors).Term();
  return k == 2 ? lower <= 0.5 * own : std::max(lower, Estimate{k - 2, errors.twoLower}.Term()) <= own;
}

BdfChoice ChooseAfterAcceptance(const OrderErrors& errors) {
  const Estimate next = AtNextOrder(errors);
  const double ideal = next.IdealRatio();
  return {next.order, ideal >= 2 ? 2 : ideal > 1 ? 1 : std::clamp(ideal, 0.5, 0.9)};
}

BdfChoice ChooseAfterErrorTestFailure(const OrderErrors& errors, int failures) {
  if (failures > 2) return {1, 0.25};
  const Estimate next = OwnOrLower(errors);
  // Not std::clamp, which would let an estimate that is not a number through.
  return {next.order, failures == 2 ? 0.25 : std::fmin(std::fmax(0.9 * next.IdealRatio(), 0.25), 0.9)};
}

}  // namespace qel
