// The choice of step size, order and method, as pure functions of a step's error estimates.
//
// Errors are in units of the tolerance, and a ratio is the next step over the present one. "Stiffness" is |h| L, with
// L an estimate of the largest eigenvalue's magnitude: the Adams iteration is stable only while that stays small.
#pragma once

#include <optional>

#include "runtime/solvers/ode/method_coefficients.hpp"

namespace qel {

struct ErrorEstimates {
  double atOrder;
  std::optional<double> belowOrder;  // nothing where that order is not on offer
  std::optional<double> aboveOrder;
};

struct StepChoice {
  int order;
  double ratio;
};

// The order that allows the longest step, after that many error test failures in the step. Nothing when the step was
// accepted and a change would gain too little.
std::optional<StepChoice> ChooseStep(Method method, int order, const ErrorEstimates& errors, double stiffness,
                                     int failures);

// The ratio at which an Adams step of this order reaches its stability bound, if the given ratio would reach it.
std::optional<double> AdamsStabilityLimit(int order, double ratio, double stiffness);

// The ratio with which to go on under the other method at the same order, or nothing if a switch does not pay.
// An error below the rounding level says nothing about the step that Adams could take.
std::optional<double> RatioForSwitchToBdf(int order, double error, double stiffness);
std::optional<double> RatioForSwitchToAdams(int order, double error, double stiffness, double roundingLevel);

}  // namespace qel
