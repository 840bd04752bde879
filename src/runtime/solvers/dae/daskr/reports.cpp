/*
 * Explains on stderr why the solver gave up, and warns when its iterative linear solves go poorly.
 * A failure goes first to the printer for step failures, and only what that does not handle
 * reaches the messages here. The performance watch compares the running counts with those it
 * stored when it was made, so it must be made before the work that it judges.
 */
#include "runtime/solvers/dae/daskr/reports.hpp"

#include "runtime/core/messages.hpp"

namespace qel {

void PrintDaskrFailure(GlobalSystem& system, DaeStatus status, const DaskrWork& work, double tout) {
  // True means that the message is already out, so that no second heading follows.
  if (PrintStepFailure(system, daskrName, status, work, tout)) return;
  PrintFailureHeading(daskrName);
  const double t = work.time;
  const double h = work.step;
  switch (status) {
    case DaeStatus::preconditionerSetUpFailed:
      MessageFprintf(stderr, "At t=%g and step size h=%g the preconditioner had repeated failures.\n", t, h);
      MessageFprintf(stderr, "This means the equations being solved are badly conditioned.\n");
      break;
    case DaeStatus::correctorAndErrorTestFailed:
      MessageFprintf(stderr, "At t=%g and step size h=%g the corrector has", t, h);
      MessageFprintf(stderr, " failed to converge and the error test has failed repeatedly.\n\n");
      break;
    case DaeStatus::unrecoverable:
      MessageFprintf(stderr, "At t=%g and step size h=%g the non linear system solver has", t, h);
      MessageFprintf(stderr, " failed to converge due to an unrecoverable error.\n\n");
      break;
    case DaeStatus::noInitialValues:
      MessageFprintf(stderr, "Failed to get initial derivative vector\n");
      MessageFprintf(stderr, "and hence could not get started.\n\n");
      break;
    case DaeStatus::preconditionerSolveFailed:
      MessageFprintf(stderr, "Failed to solve linear system \n");
      MessageFprintf(stderr, "arising from preconditioning.\n\n");
      break;
    case DaeStatus::noLinearConvergence:
      MessageFprintf(stderr, "The iterative linear system solver \n");
      MessageFprintf(stderr, "failed to converge.\n\n");
      break;
    default:
      break;
  }
}

void KrylovPerformance::WarnIfPoor() {
  constexpr int leastSteps = 10;
  constexpr int maxWarnings = 10;
  constexpr double maxFailureRate = 0.9;

  // Held as doubles, so that the rates below are not cut to whole numbers.
  const double steps = work_.steps - work_.stepsBeforeCall;
  const double iterations = work_.newtonIterations - newtonIterationsBefore_;
  // Too few steps say little about a rate. The test for zero iterations protects two of the
  // divisions below.
  if (steps < leastSteps || iterations == 0 || warnings_ == maxWarnings) return;

  bool warned = false;
  const auto warnAbove = [&](double limit, double value, const char* format) {
    // A value equal to the limit passes: 18 failures in 20 steps do not warn, 19 do.
    if (value <= limit) return;
    warned = true;
    MessageFprintf(stderr, "\n\nWarning in DASKR\n\n");
    MessageFprintf(stderr, "poor iterative algorithm performance At t=%g\n", work_.time);
    MessageFprintf(stderr, format, value);
  };
  // Linear iterations for each Newton iteration. With a dimension of 5, 60 of them in 10 Newton
  // iterations average 6 and give a warning.
  warnAbove(work_.krylovDimension, (work_.linearIterations - linearIterationsBefore_) / iterations,
            "Average number of line iteration = %g.\n");
  warnAbove(maxFailureRate, (work_.correctorFailures - correctorFailuresBefore_) / steps,
            "Nonlinear convergence failure rate = %g.\n");
  warnAbove(maxFailureRate, (work_.linearFailures - linearFailuresBefore_) / iterations,
            "Linear convergence failure rate = %g.\n");
  // Counts once however many of the three limits were passed, so the cap is on calls that warned,
  // not on messages.
  if (warned) ++warnings_;
}

}  // namespace qel
