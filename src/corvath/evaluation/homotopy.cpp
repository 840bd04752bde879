/*
 * Decides, after a pass over the equations that ended with a code, whether lambda is moved for
 * another pass. A failed solution at the initial time switches the homotopy on and sends lambda to
 * 0. From there homotopyStepDone moves lambda towards 1, and any other code takes it back and
 * halves the step. The progress is kept in the InstanceDataBlock, so it lasts from one call to the
 * next, and a call moves lambda at most once.
 */
#include "corvath/evaluation/homotopy.hpp"

#include "corvath/support/runtime/messages.hpp"

namespace corvath {
namespace {

constexpr QiErr lastSolverFailure{4};  // the codes from QiErr::failed to this one say that no solution was found
constexpr double smallestStep = 1e-4;
constexpr double largestStepToDouble = 0.08;
constexpr double stepsBeforeDoubling = 6;
constexpr double almostOne = 0.999999999;

// Both copies must go: modelEquations copies a block code other than ok into the context, so one
// left behind would fail the next pass too.
void ClearError(EvaluationContext& context) { context.qiErr = context.block.errorCode = QiErr::ok; }

// Once for each initialisation, in its first iteration.
bool HomotopyMayStart(const EvaluationContext& context) {
  const InstanceDataBlock& block = context.block;
  return context.qiErr >= QiErr::failed && context.qiErr <= lastSolverFailure &&
         block.evaluationTime <= block.initialTime && block.restartIteration <= 1 && block.homotopyEnabled &&
         !block.homotopyActive && block.initializationCount != block.homotopyStartCount;
}

void Activate(EvaluationContext& context) {
  InstanceDataBlock& block = context.block;
  // Noting the count here is what stops HomotopyMayStart from starting a second time in the same
  // initialisation.
  block.homotopyStartCount = block.initializationCount;
  if (!block.solverIntBlock.flags.quiet) {
    runtimeMessage("Trying to solve non-linear system using global homotopy-method.");
  }
  block.homotopyActive = true;
  context.qiErr = QiErr::homotopyStart;
}

bool StartFromSimplified(EvaluationContext& context) {
  if (context.block.homotopyLambda == 0) return false;
  context.block.homotopyLambda = 0;
  ClearError(context);
  return true;
}

bool StepForward(EvaluationContext& context) {
  ClearError(context);
  InstanceDataBlock& block = context.block;
  double& lambda = block.homotopyLambda;
  double& step = block.homotopyStep;
  // Written as a negation so that a lambda that is not a number also ends the homotopy.
  if (!(lambda < 1)) {
    block.homotopyActive = false;
    return false;
  }
  // homotopyPreviousLambda moves only when a step fails, so the distance from it measures the
  // progress since then. From 0 with step 0.0625, lambda 0.375 is not yet beyond six steps; at
  // 0.4375 the step becomes 0.125 and lambda 0.5625.
  if (step < largestStepToDouble && lambda > block.homotopyPreviousLambda + stepsBeforeDoubling * step) step *= 2;
  lambda += step;
  // Cuts off an overshoot, and also spares a tiny extra step when rounding leaves the sum just
  // below 1.
  if (lambda > almostOne) lambda = 1;
  return true;
}

bool RetryWithHalfTheStep(EvaluationContext& context) {
  InstanceDataBlock& block = context.block;
  if (block.homotopyLambda <= 0) {
    runtimeMessage("Error: could not solve simplified initialization for homotopy method.");
    return false;
  }
  // The tests come before ClearError, so giving up leaves the failure code for the caller. A
  // previous lambda of 0 means that not even the first step away from the simplified form
  // succeeded.
  if (block.homotopyStep <= smallestStep) {
    runtimeMessage(block.homotopyPreviousLambda > 0
                       ? "Error: adaptive homotopy method got stuck after starting. Can set scripting flag "
                         "Advanced.DebugHomotopy=true; simulate again, and open continuation.csv to investigate"
                       : "Error: adaptive homotopy method could not start using actual - check that actual and "
                         "simplified arguments are similar.");
    return false;
  }
  ClearError(context);
  // Goes back to where the failed step began and tries half of it: lambda 0.5 with step 0.125
  // gives previous 0.375, step 0.0625 and lambda 0.4375.
  block.homotopyPreviousLambda = block.homotopyLambda - block.homotopyStep;
  block.homotopyStep /= 2;
  block.homotopyLambda = block.homotopyPreviousLambda + block.homotopyStep;
  runtimeMessage("Error: reducing step size for homotopy.");
  return true;
}

}  // namespace

bool ContinueHomotopy(EvaluationContext& context) {
  if (HomotopyMayStart(context)) Activate(context);
  if (!context.block.homotopyActive) return false;
  switch (context.qiErr) {
    case QiErr::homotopyStart:
      return StartFromSimplified(context);
    case QiErr::homotopyStepDone:
      return StepForward(context);
    default:
      return RetryWithHalfTheStep(context);
  }
}

}  // namespace corvath
