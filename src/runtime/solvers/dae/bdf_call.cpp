/*
 * Validates a call, sizes its steps, picks the point to return at and words its failures, keeping
 * no state of its own. The work comes in as const, yet its fields can be assigned: the checks
 * store the maximum order and the matrix type there, and the limits change its step. MatrixLength
 * and DifferencingLength read that matrix type, so CheckMatrixShape has to run before them. The
 * sign of the work's step is the direction of integration, so differences of times are multiplied
 * by it and one test serves both directions.
 */
#include "runtime/solvers/dae/bdf_call.hpp"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <utility>

#include "runtime/core/messages.hpp"
#include "runtime/linalg/solver_switches.hpp"
#include "runtime/solvers/events.hpp"

namespace qel {
namespace {

bool CheckBandWidth(const char* name, int width, std::size_t unknowns) {
  return (width >= 0 && std::cmp_less(width, unknowns)) ||
         RefuseInput("\n\nThe value of %s=%d should be between 0 and %zu inclusive\n\n", name, width, unknowns);
}

}  // namespace

bool RefuseInput(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  MessageVfprintf(stderr, format, arguments);
  va_end(arguments);
  // The constant result lets a check end in "condition || RefuseInput(...)", which prints only
  // when the condition fails.
  return false;
}

bool RefuseOptions() { return RefuseInput("\n\nSome element of the info vector is 0\n\n"); }

bool RefuseTargetBehind(double t, double tout) {
  return RefuseInput("\n\nThe value of tout=%g is less than t=%g\n\n", tout, t);
}

bool RefuseStopTimeBehind(double t, double stopTime) {
  return RefuseInput("\n\nThe value of info[3]=1 and tstop=%g is less than t=%g\n\n", stopTime, t);
}

bool RefuseFirstStep() { return RefuseInput("\n\nThe value of info[7]=1 and ho=0\n\n"); }

bool RefuseUnstartedIntegration() {
  // The result is dropped, as the second message returns the same false.
  RefuseInput("\n\nThe value of info[0]=1 but the integration has not been started\n\n");
  return RefuseInput("\n\nCall again with info[0]=0 to start it.\n\n");
}

bool AreSwitches(std::span<const int> words) {
  return std::ranges::all_of(words, [](int word) { return word == 0 || word == 1; });
}

bool CheckSizeAndOrder(const BdfOptions& options, const BdfWork& work, std::size_t unknowns) {
  if (unknowns == 0) return RefuseInput("\n\nIllegal value of neq %zu\n\n", unknowns);
  // The default goes in before the range test, which reads the order from the work in either case.
  // An order given by the caller must therefore be in the work already.
  if (!options.hasMaxOrder) work.maxOrder = maxBdfOrder;
  return (work.maxOrder >= 1 && work.maxOrder <= maxBdfOrder) ||
         RefuseInput("\n\nIllegal value of maximum order %d\n\n", work.maxOrder);
}

bool CheckMatrixShape(const BdfOptions& options, const BdfWork& work, std::size_t unknowns) {
  if (!options.banded) {
    work.matrixType = options.givenJacobian ? MatrixType::givenFull : MatrixType::differencedFull;
    return true;
  }
  // Stored before the widths are checked, so the type is set even when they are refused. A bad
  // lower width ends the test below, so at most one message is printed.
  work.matrixType = options.givenJacobian ? MatrixType::givenBand : MatrixType::differencedBand;
  return CheckBandWidth("ml", work.lowerWidth, unknowns) && CheckBandWidth("mj", work.upperWidth, unknowns);
}

// A limit of zero is refused like a negative one, since LimitToMaxStep would cut the step to
// nothing.
bool CheckMaxStep(const BdfOptions& options, const BdfWork& work) {
  return !options.hasMaxStep || work.maxStep > 0 || RefuseInput("\n\nThe value of hmax (%g) is -ve\n\n", work.maxStep);
}

bool CheckContinuationTimes(const BdfOptions& options, const BdfWork& work, double t, double tout) {
  // A tout equal to t passes, as the product is then zero. Going backwards with a step of -0.1
  // from t=5, tout=4 gives 0.1 and passes, while tout=6 gives -0.1 and is refused.
  if ((tout - t) * work.step < 0) return RefuseTargetBehind(t, tout);
  // Rounding can leave the history slightly beyond a stop time that it was meant to land on, so
  // one that counts as reached is still accepted if IsAtStopTime finds the history there.
  if (!options.hasStopTime || !HasReached(work, work.stopTime) || IsAtStopTime(options, work)) return true;
  return RefuseStopTimeBehind(t, work.stopTime);
}

bool CheckWorkLengths(WorkLengths given, WorkLengths needed) {
  if (given.real < needed.real) return RefuseInput("\n\nNot enough real storage space\n\n");
  return given.integer >= needed.integer || RefuseInput("\n\nNot enough integer storage space\n\n");
}

std::size_t MatrixLength(const BdfWork& work, std::size_t unknowns) {
  // The comparison relies on both full types standing before givenBand in MatrixType. The band is
  // laid over empty storage because just its column length is wanted.
  return unknowns * (work.matrixType < MatrixType::givenBand ? unknowns : work.BandOver({}, unknowns).columnLength);
}

std::size_t DifferencingLength(const BdfWork& work, std::size_t unknowns) {
  if (work.matrixType != MatrixType::differencedBand) return 0;
  // The added one covers the remainder of the integer division: 10 unknowns with widths 1 and 1
  // give 10 / 3 + 1 = 4, hence 8 doubles.
  return 2 * (unknowns / (work.lowerWidth + work.upperWidth + 1) + 1);
}

double SmallestStep(const BdfWork& work, double t, double tout) {
  return 4 * work.roundoff * std::max(std::abs(t), std::abs(tout));
}

double EstimateFirstStep(double t, double tout, double slopeNorm) {
  const double step = 0.001 * std::abs(tout - t);
  // From t=0 to tout=10 the thousandth is 0.01 and the threshold 0.5 / 0.01 = 50. A slope norm of
  // 20 keeps 0.01, and one of 100 gives 0.5 / 100 = 0.005. A slope of zero fails the comparison,
  // so it is not divided by.
  return qel_d_sign(slopeNorm > 0.5 / step ? 0.5 / slopeNorm : step, tout - t);
}

void LimitToMaxStep(const BdfOptions& options, const BdfWork& work) {
  if (options.hasMaxStep && std::abs(work.step) > work.maxStep) work.step = qel_d_sign(work.maxStep, work.step);
}

void LimitToStopTime(const BdfOptions& options, const BdfWork& work) {
  // Positive only if the step would pass the stop time in its own direction. At time 9.8 with step
  // 0.5 and stop time 10 the overshoot is 0.3, and the step becomes 0.2.
  if (options.hasStopTime && (work.time + work.step - work.stopTime) * work.step > 0) {
    work.step = work.stopTime - work.time;
  }
}

bool IsAtStopTime(const BdfOptions& options, const BdfWork& work) {
  return options.hasStopTime &&
         std::abs(work.time - work.stopTime) <= 100 * work.roundoff * (std::abs(work.time) + std::abs(work.step));
}

std::optional<Delivery> DueBeforeStepping(const BdfOptions& options, const BdfWork& work, double t, double tout) {
  if (HasReached(work, tout)) return Delivery{tout, DaeStatus::targetReached};
  // Hands over progress that the history has already made beyond t. With the history at t itself
  // the product is zero, and a new step is needed.
  if (options.returnEveryStep && (work.time - t) * work.step > 0) return Delivery{work.time, DaeStatus::stepTaken};
  if (IsAtStopTime(options, work)) return Delivery{work.stopTime, DaeStatus::stopTimeReached};
  return std::nullopt;
}

std::optional<Delivery> DueAfterStep(const BdfOptions& options, const BdfWork& work, double tout) {
  if (HasReached(work, tout)) return Delivery{tout, DaeStatus::targetReached};
  // The stop time goes before the single step here, the reverse of DueBeforeStepping, so a step
  // that lands on it reports stopTimeReached even when each step is returned.
  if (IsAtStopTime(options, work)) return Delivery{work.stopTime, DaeStatus::stopTimeReached};
  if (options.returnEveryStep) return Delivery{work.time, DaeStatus::stepTaken};
  return std::nullopt;
}

void PrintFailureHeading(const char* solver) { MessageFprintf(stderr, "\n\nError detected in %s\n\n", solver); }

void PrintLastFailure(const char* solver, DaeStatus last) {
  PrintFailureHeading(solver);
  MessageFprintf(stderr, "The last step terminated with idid = %d\n", static_cast<int>(last));
}

bool PrintStepFailure(GlobalSystem& system, const char* solver, DaeStatus status, const BdfWork& work, double tout) {
  const double t = work.time;
  const double h = work.step;
  switch (status) {
    case DaeStatus::tooManySteps:
      PrintFailureHeading(solver);
      MessageFprintf(stderr, "At t=%g 500000 steps taken without reaching %g.\n\n", t, tout);
      return true;
    case DaeStatus::tooMuchAccuracy:
      PrintFailureHeading(solver);
      MessageFprintf(stderr, "Too much accuracy requested for precision of machine.\n\n");
      MessageFprintf(stderr, "Try again with a increased tolerance.\n\n");
      return true;
    case DaeStatus::badWeight:
      PrintFailureHeading(solver);
      MessageFprintf(stderr, "At t=%g an invalid number has been generated.\n", t);
      MessageFprintf(stderr, "This is usually the result of an invalid operation like a division by zero.\n\n");
      return true;
    case DaeStatus::errorTestFailed:
      PrintFailureHeading(solver);
      MessageFprintf(stderr, "At t=%g and step size h=%g the error test has failed repeatedly.\n", t, h);
      MessageFprintf(stderr, "You could try a continuation run with a increased tolerance.\n\n");
      return true;
    case DaeStatus::noConvergence:
      // Advice on the panic step takes the place of the usual message, and counts as printed.
      if (system.discontinuity.TakePanicStepRequest()) {
        PrintPanicAdvice(system.discontinuity, t, h);
        return true;
      }
      PrintFailureHeading(solver);
      MessageFprintf(stderr, "At t=%g and step size h=%g the corrector has failed to converge repeatedly.\n\n", t, h);
      return true;
    case DaeStatus::singularMatrix:
      PrintFailureHeading(solver);
      MessageFprintf(stderr, "At t=%g and step size h=%g the Jacobian matrix is repeatedly singular\n", t, h);
      MessageFprintf(stderr, "This means the equations being solved are badly conditioned.\n");
      MessageFprintf(stderr, "A system of differential algebraic equations is being solved\n");
      MessageFprintf(stderr, "and such systems do not always have a solution.\n");
      MessageFprintf(stderr, "Check the parameters of the submodels.\n");
      MessageFprintf(stderr, "If you have just added a new submodel, check the code.\n\n");
      return true;
    default:
      return false;
  }
}

}  // namespace qel
