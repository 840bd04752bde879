/*
 * Tries one BDF step, with the size and order in the work arrays, until it passes the error test
 * or is given up. Each try advances the history, has the solver correct the prediction, and turns
 * the norm of the correction into error estimates. A failed try is taken back out of the history
 * before the next size and order are chosen. An accepted one leaves the size and order for the
 * following step in the same words.
 */
#include "runtime/solvers/dae/bdf_stepper.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "runtime/linalg/blas.hpp"

namespace qel {

std::optional<DaeStatus> BdfStepper::Step(double minStep, const StepTally& tally) {
  state.system.discontinuity.BeginDisconStep(work.time, state.system.context.settings.GetFinalTime());
  StepFailures failures;
  std::optional<DaeStatus> givenUp;
  while (!givenUp) {
    // Read before Advance, which computes a new cj over it.
    const double previousCj = work.cj;
    const BdfHistory::Origin origin = state.history.Advance();
    if (const CorrectorResult failure = Correct(previousCj)) {
      Retract(origin);
      ++work.correctorFailures;
      ++failures.corrector;
      givenUp = AnswerCorrectorFailure(*failure, failures, minStep);
      continue;
    }

    const double correctionNorm = ErrorNorm(state.correction);
    const OrderErrors errors = EstimateErrors(correctionNorm);
    const bool passed = state.history.ErrorConstant() * correctionNorm <= 1;
    // Its place is fixed: the estimates have left their last vector in delta, and Accept may
    // overwrite it.
    AfterErrorTest(passed);
    if (passed) {
      Accept(errors, tally);
      return std::nullopt;
    }
    Retract(origin);
    ++work.errorTestFailures;
    Apply(ChooseAfterErrorTestFailure(errors, ++failures.errorTest));
    if (std::abs(work.step) < minStep) givenUp = DaeStatus::errorTestFailed;
  }
  // The history is back at the start of the step, so this puts the values there in place of those
  // of the failed try.
  state.history.Interpolate(work.time, state.y, state.yp);
  return givenUp;
}

// The correction is the new difference of order k + 1, and adding the history's columns to it gives the lower ones.
OrderErrors BdfStepper::EstimateErrors(double correctionNorm) {
  const int k = work.order;
  OrderErrors errors{.order = k, .atOrder = work.sigma[k] * correctionNorm};
  if (k > 1) {
    std::ranges::transform(state.history[k], state.correction, state.delta.begin(), std::plus{});
    errors.oneLower = work.sigma[k - 1] * ErrorNorm(state.delta);
  }
  if (k > 2) {
    // Adds to the sum formed above: for k = 3, delta is now the correction plus columns 3 and 2.
    blas::Axpy(1, state.history[k - 1], state.delta);
    errors.twoLower = work.sigma[k - 2] * ErrorNorm(state.delta);
  }
  return errors;
}

void BdfStepper::Accept(OrderErrors errors, const StepTally& tally) {
  // Chosen first, as it compares the correction with column k + 1 of the history before this step
  // enters it. Apply comes last, as the tally needs the size and order of the step just taken.
  const BdfChoice next = ChooseNextStep(errors);
  state.history.Accept(state.correction);
  ++tally.stepsByOrder[work.order - 1];
  tally.minStep = std::min(tally.minStep, work.step);
  tally.maxStep = std::max(tally.maxStep, work.step);
  state.system.statistics.RecordStepSize(work.step);
  Apply(next);
}

BdfChoice BdfStepper::ChooseNextStep(OrderErrors errors) {
  const int k = work.order;
  const bool mayRaise = k < work.maxOrder && !LowerOrderIsBetter(errors);
  if (!mayRaise) work.phase = 1;
  // From order 1 and size h, the next step has order 2 and size 2h.
  if (work.phase == 0) return {.order = k + 1, .ratio = 2};

  // Only after this many equal steps is the last correction comparable with the present one.
  if (mayRaise && work.constantSteps >= k + 2) {
    std::ranges::transform(state.correction, state.history[k + 1], state.delta.begin(), std::minus{});
    errors.oneHigher = ErrorNorm(state.delta) / (k + 2);
  }
  return ChooseAfterAcceptance(errors);
}

void BdfStepper::Retract(const BdfHistory::Origin& origin) {
  // One failed try of either kind ends the doubling.
  work.phase = 1;
  state.history.Retract(origin);
  AfterRetraction();
}

void BdfStepper::Apply(BdfChoice choice) {
  work.order = choice.order;
  work.step *= choice.ratio;
}

}  // namespace qel
