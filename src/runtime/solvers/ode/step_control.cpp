#include "runtime/solvers/ode/step_control.hpp"

#include <algorithm>
#include <cmath>

namespace qel {
namespace {

// The largest stiffness at which each Adams order is stable.
constexpr double adamsStabilityBounds[maxAdamsOrder] = {0.5, 0.575, 0.55, 0.45,  0.35, 0.25,
                                                        0.2, 0.15,  0.1,  0.075, 0.05, 0.025};
constexpr double leastStiffness = 1e-6;

// Safety factors, which also bias the choice towards keeping the order, and then towards lowering it.
constexpr double keepBias = 1.2;
constexpr double lowerBias = 1.3;
constexpr double raiseBias = 1.4;

constexpr double worthwhileRatio = 1.1;
constexpr double ratioAfterRepeatedFailure = 0.2;

// BDF must promise this many times the Adams step to pay for its matrices.
constexpr double bdfAdvantage = 5;

double StabilityBound(int order) { return adamsStabilityBounds[order - 1]; }

// The local error of order q grows as h^(q + 1).
double RatioForError(double error, int order, double bias) {
  return 1 / (bias * std::pow(error, 1.0 / (order + 1)) + bias * 1e-6);
}

double StableAdamsRatio(int order, double error, double stiffness) {
  const double ratio = RatioForError(error, order, keepBias);
  return stiffness * ratio > 1e-5 ? std::min(ratio, StabilityBound(order) / stiffness) : ratio;
}

// The error that one method would have made in the step that the other took.
double ErrorUnder(Method other, Method own, int order, double error) {
  const auto scale = [order](Method method) {
    return cfode(method, order).errorDivisor * cfode(method, order).l[order];
  };
  return error * (scale(own) / scale(other));
}

}  // namespace

std::optional<StepChoice> ChooseStep(Method method, int order, const ErrorEstimates& errors, double stiffness,
                                     int failures) {
  const auto candidate = [&](int q, std::optional<double> error, double bias) -> StepChoice {
    if (!error) return {q, 0};
    const double ratio = RatioForError(*error, q, bias);
    if (method == Method::bdf) return {q, ratio};
    return {q, std::min(ratio, StabilityBound(q) / std::max(stiffness, leastStiffness))};
  };
  StepChoice best = candidate(order, errors.atOrder, keepBias);
  if (const StepChoice lower = candidate(order - 1, errors.belowOrder, lowerBias); lower.ratio > best.ratio) {
    best = lower;
  }
  if (const StepChoice higher = candidate(order + 1, errors.aboveOrder, raiseBias); higher.ratio > best.ratio) {
    return higher.ratio < worthwhileRatio ? std::nullopt : std::optional(higher);
  }

  if (failures > 0) return StepChoice{best.order, std::min(best.ratio, failures > 1 ? ratioAfterRepeatedFailure : 1)};
  const bool stabilityLimited = method == Method::adams && AdamsStabilityLimit(best.order, best.ratio, stiffness);
  if (best.ratio < worthwhileRatio && !stabilityLimited) return std::nullopt;
  return best;
}

std::optional<double> AdamsStabilityLimit(int order, double ratio, double stiffness) {
  stiffness = std::max(stiffness, leastStiffness);
  // The margin lets a ratio that was itself derived from the bound count as reaching it.
  if (ratio * stiffness * 1.00001 < StabilityBound(order)) return std::nullopt;
  return StabilityBound(order) / stiffness;
}

std::optional<double> RatioForSwitchToBdf(int order, double error, double stiffness) {
  const double bdfRatio = RatioForError(ErrorUnder(Method::bdf, Method::adams, order, error), order, keepBias);
  if (bdfRatio < bdfAdvantage * StableAdamsRatio(order, error, stiffness)) return std::nullopt;
  return bdfRatio;
}

std::optional<double> RatioForSwitchToAdams(int order, double error, double stiffness, double roundingLevel) {
  const double adamsError = ErrorUnder(Method::adams, Method::bdf, order, error);
  const double adamsRatio = StableAdamsRatio(order, adamsError, stiffness);
  if (adamsRatio < RatioForError(error, order, keepBias)) return std::nullopt;
  if (std::pow(std::max(adamsRatio, 0.001), 1.0 / (order + 1)) * adamsError <= roundingLevel) return std::nullopt;
  return adamsRatio;
}

}  // namespace qel
