#include "runtime/solvers/dae/bdf_control.hpp"

#include <algorithm>
#include <cmath>

#include "runtime/core/numbers.hpp"

namespace qel {
namespace {

double Term(double error, int order) { return (order + 1) * error; }

// The ratio that would bring the error of that order to half the tolerance.
double IdealRatio(const OrderErrors& errors, int order) {
  const double error = order < errors.order   ? errors.oneLower
                       : order > errors.order ? *errors.oneHigher
                                              : errors.atOrder;
  return qel_pow_dd(2 * error + 0.0001, -1.0 / (order + 1));
}

int NextOrder(const OrderErrors& errors) {
  const int k = errors.order;
  if (LowerOrderIsBetter(errors)) return k - 1;
  if (!errors.oneHigher) return k;
  const double own = Term(errors.atOrder, k);
  const double higher = Term(*errors.oneHigher, k + 1);
  if (k == 1) return higher < 0.5 * own ? 2 : 1;
  if (Term(errors.oneLower, k - 1) <= std::min(own, higher)) return k - 1;
  return higher < own ? k + 1 : k;
}

}  // namespace

bool LowerOrderIsBetter(const OrderErrors& errors) {
  const int k = errors.order;
  if (k == 1) return false;
  const double own = Term(errors.atOrder, k);
  const double lower = Term(errors.oneLower, k - 1);
  return k == 2 ? lower <= 0.5 * own : std::max(lower, Term(errors.twoLower, k - 2)) <= own;
}

BdfChoice ChooseAfterAcceptance(const OrderErrors& errors) {
  const int order = NextOrder(errors);
  const double ideal = IdealRatio(errors, order);
  return {order, ideal >= 2 ? 2 : ideal > 1 ? 1 : std::clamp(ideal, 0.5, 0.9)};
}

BdfChoice ChooseAfterErrorTestFailure(const OrderErrors& errors, int failures) {
  if (failures > 2) return {1, 0.25};
  const int order = LowerOrderIsBetter(errors) ? errors.order - 1 : errors.order;
  // Not std::clamp, which would let an estimate that is not a number through.
  return {order, failures == 2 ? 0.25 : std::fmin(std::fmax(0.9 * IdealRatio(errors, order), 0.25), 0.9)};
}

}  // namespace qel
