/*
 * Chooses the factor for the step that begins at `time`, from a history kept in the
 * InstanceDataBlock. crossingStepFactor restarts that history if needed, lets BeginStep shift it
 * when the time has advanced, and then stores the current crossing values. Once the last planned
 * pair of steps is over, BestPrediction looks for the next place to stop at and PlanTwoSteps turns
 * it into two factors and two end times.
 */
#include "corvath/support/runtime/crossing_step.hpp"

#include <cmath>
#include <optional>

namespace corvath {
namespace {

// Distances are in nominal steps.
constexpr double horizon = 2;
constexpr double linearOvershoot = 1.2;  // a step ends this far, less 1, past the predicted zero
constexpr double quadraticOvershoot = 1.04;
constexpr double almostOneStep = 0.9999999999;  // so that rounding cannot keep the next call in the same step
constexpr double almostTwoSteps = 1.9999999999;

// One crossing value now (z0) and at the ends of the three steps before, of which the last two had lengths r1 and r2.
struct Approach {
  double z0, z1, z2, z3;
  double r1, r2;

  bool Nearer(double later, double earlier) const { return z1 > 0 ? earlier > later : earlier < later; }
};

// From the parabola through the last three values, whose curvature is distrusted the more the shorter the approach.
std::optional<double> QuadraticPrediction(const Approach& approach) {
  const auto [z0, z1, z2, z3, r1, r2] = approach;
  if (!approach.Nearer(z1, z2)) return std::nullopt;
  const double a = r1 + r2;
  const double d = r1 * a * r2;
  // With x in nominal steps from now, the parabola is z0 - b1 * x + b2 * x * x. Values 3, 2, 1 at
  // unit steps give b1 = 1, b2 = 0 and a result of 1.04.
  const double b1 = (a * a * (z1 - z0) - r1 * r1 * (z2 - z0)) / d;
  const double b2 = (-a * (z1 - z0) + r1 * (z2 - z0)) / d;
  const double q = 4 * z0 * b2;
  const double distrust = approach.Nearer(z2, z3) ? 0.4 : 0.7;
  // Either sign of q lowers the discriminant, which moves the predicted zero further away.
  const double discriminant = b1 * b1 - q * (q > 0 ? 1 + distrust : 1 - distrust);
  if (!(discriminant >= 0)) return std::nullopt;
  // The root takes the sign of b1, so the sum below cannot cancel out, and b2 = 0 needs no case of
  // its own.
  const double root = b1 > 0 ? std::sqrt(discriminant) : -std::sqrt(discriminant);
  const double steps = (quadraticOvershoot - 1) - 2 * z0 / (-b1 - root);
  return steps > -0.5 && steps < 2.5 ? std::optional(steps) : std::nullopt;
}

std::optional<double> PredictCrossing(const Approach& approach, bool twoStepsKnown) {
  const double z0 = approach.z0;
  const double slope = (z0 - approach.z1) / approach.r1;
  // The line must change sign within 2.4 steps. From 2 to 1 in one step it does, and the result is
  // 1.2; from 4 to 3 it does not. A z0 of 0 gives no prediction.
  if (!(z0 * (z0 + slope * linearOvershoot * horizon) < 0)) return std::nullopt;
  const double linear = -z0 / slope + (linearOvershoot - 1);
  return twoStepsKnown ? QuadraticPrediction(approach).value_or(linear) : linear;
}

bool IsActive(const InstanceDataBlock& block, std::size_t entry) { return block.crossingActive[entry / 2 + 1]; }

// The largest prediction within the horizon wins, not the nearest; 0 if there is none.
double BestPrediction(const InstanceDataBlock& block, double time, std::span<const double> crossings) {
  double best = 0;
  const auto consider = [&best](std::optional<double> steps) {
    if (steps && *steps > best && *steps < horizon) best = *steps;
  };
  consider((block.solverRealBlock.nextTimeEvent - time) / block.inlineStepSize);

  const RecentCrossings& recent = block.recentCrossings;
  const CrossingStepState& state = block.crossingStep;
  for (std::size_t i = 0; i < crossings.size(); ++i) {
    // Entries 0 and 1 belong together, as do 2 and 3, so the number of crossings must be even. A
    // pair counts only while both values have the same sign.
    const double partner = crossings[i ^ 1];
    if (!IsActive(block, i) || !(crossings[i] * partner > 0)) continue;
    consider(PredictCrossing({crossings[i], recent.crossingPrevious[i], recent.crossingTwoBack[i],
                              recent.crossingThreeBack[i], state.stepRatio, state.previousStepRatio},
                             state.previousStepTime > CrossingStepState::longAgo));
  }
  return best;
}

// A prediction of 0.6 gives the factors 0.6 and 1.4. From 1 or with none, both ends fall on
// `time`, so the factor is 1 and the next call plans again.
void PlanTwoSteps(CrossingStepState& state, double time, double step, double prediction) {
  const bool shorten = prediction > 0 && prediction < 1;
  state.lastPredictionTime = time;
  state.reducedFactor = prediction;
  state.stretchedFactor = shorten ? 2 - prediction : 1;
  state.reducedStepEnd = shorten ? time + almostOneStep * step : time;
  state.stretchedStepEnd = shorten ? time + almostTwoSteps * step : time;
}

bool InStretchedStep(const CrossingStepState& state, double time) {
  return state.reducedStepEnd <= time && time < state.stretchedStepEnd;
}

void BeginStep(InstanceDataBlock& block, double time) {
  CrossingStepState& state = block.crossingStep;
  state.previousStepTime = state.lastCallTime;
  state.previousStepRatio = state.stepRatio;
  if (block.inlineStepSize != 0) {
    // A call within the stretched step measures the finished step up to its planned end, not up to
    // `time`.
    const double stepEnd = InStretchedStep(state, time) ? state.reducedStepEnd : time;
    state.stepRatio = (stepEnd - state.stepBaseTime) / block.inlineStepSize;
  }
  RecentCrossings& recent = block.recentCrossings;
  // Oldest first, or one value would fill all the places. crossingNow still holds the values of
  // the previous call here.
  recent.crossingThreeBack = recent.crossingTwoBack;
  recent.crossingTwoBack = recent.crossingPrevious;
  recent.crossingPrevious = recent.crossingNow;
}

// Initialising forgets the nominal step but keeps the recent crossings; setting the time back does
// the opposite. Either way lastCallTime returns to longAgo, so BeginStep runs in the same call.
void RestartIfNeeded(InstanceDataBlock& block, double time, bool initializing) {
  if (initializing) {
    block.inlineStepSize = 0;
    block.lastEventTime = InstanceDataBlock::noEventYet;
  } else if (time < block.crossingStep.lastPredictionTime) {
    block.recentCrossings = {};  // the time was set back, so these lie in the future
  } else {
    return;
  }
  block.crossingStep = {.previousStepTime = time, .stepBaseTime = time};
}

}  // namespace

void crossingStepFactor(InstanceDataBlock& block, double time, bool initializing, bool event,
                        std::span<const double> crossings, std::span<double> derivatives) {
  RestartIfNeeded(block, time, initializing);
  double& step = block.inlineStepSize;
  // Must precede the update of lastEventTime. After an event at 2, a call at 2.25 sets the step to
  // 0.25, which then stays until the next initialisation.
  if (step == 0 && time > block.lastEventTime) step = time - block.lastEventTime;
  if (event) block.lastEventTime = time;

  CrossingStepState& state = block.crossingStep;
  if (time > state.lastCallTime) BeginStep(block, time);
  for (std::size_t i = 0; i < crossings.size(); ++i) {
    block.recentCrossings.crossingNow[i] = IsActive(block, i) ? crossings[i] : 0;
  }
  if (step != 0 && time >= state.stretchedStepEnd) {
    PlanTwoSteps(state, time, step, BestPrediction(block, time, crossings));
  }

  const bool stretched = InStretchedStep(state, time);
  state.lastCallTime = time;
  state.stepBaseTime = stretched ? state.reducedStepEnd : time;

  // Until the nominal step is known both ends are longAgo, which makes the factor 1.
  const double factor = time < state.reducedStepEnd ? state.reducedFactor : stretched ? state.stretchedFactor : 1;
  block.solverRealBlock.stepFactor = factor;
  block.scaledStepSize = factor * step;
  for (double& derivative : derivatives) derivative *= factor;
}

}  // namespace corvath
