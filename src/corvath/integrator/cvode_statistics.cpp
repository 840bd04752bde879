// The integrator's report at the end of a run.
#include "corvath/integrator/cvode_driver.hpp"
#include "platform/clock.hpp"

namespace corvath {

void CvodeDriver::LogStatistics() const {
  // Value is deduced from the query's output pointer, so one helper serves both the counts and the
  // double of the scale factor. A failed query is shown as -1, and the report goes on.
  const auto ask = [this]<class Value>(int (*query)(void*, Value*), const char* name) {
    Value value{};
    return Succeeded(query(cvode(), &value), name) ? value : -1;
  };
  // These counts are CVODE's own since its last start, while those in state_.statistics add up
  // over restarts.
  const long newtonIterations = ask(CVodeGetNumNonlinSolvIters, "CVodeGetNumNonlinSolvIters");
  const long newtonFailures = ask(CVodeGetNumNonlinSolvConvFails, "CVodeGetNumNonlinSolvConvFails");
  const long rootEvaluations = ask(CVodeGetNumGEvals, "CVodeGetNumGEvals");
  const long jacobians = ask(CVodeGetNumJacEvals, "CVDlsGetNumJacEvals");
  const double toleranceScale = ask(CVodeGetTolScaleFactor, "CVodeGetTolScaleFactor");

  // The names bind by position, so they depend on the order in which the statistics declare their
  // members.
  const auto& [done, rejected, rootTime, cpuClock] = state_.statistics;
  // The f evaluations include those spent on difference Jacobians, which go through Derivatives
  // too: with ten states and no grouping, a complete Jacobian adds at least ten.
  logger_.Trace(
      "Sundials CVode Statistics\n"
      "    Stop time                                : %.2f s\n"
      "    Simulation time                          : %.2f s\n"
      "    Number of external steps                 : %ld\n"
      "    Number of internal steps                 : %ld\n"
      "    Number of non-linear iterations          : %ld\n"
      "    Number of non-linear convergence failures: %ld\n"
      "    Number of f function evaluations         : %ld (%.2f s)\n"
      "    Number of g function evaluations         : %ld (%.2f s)\n"
      "    Number of Jacobian-evaluations (direct)  : %ld\n"
      "    Number of Jac function evaluations       : %ld\n"
      "    Suggested tolerance scale factor         : %.1f\n"
      "    Grouping used                            : %s",
      values_.time, platform::CoarseMonotonicSeconds() - cpuClock, done.externalSteps, done.internalSteps,
      newtonIterations, newtonFailures, done.rhsEvaluations, done.rhsTime, rootEvaluations, rootTime, jacobians,
      done.jacobianEvaluations, toleranceScale, jacobianGroups_.empty() ? "no" : "yes");
  // Restore books this work when it goes back to a saved state, so it covers stretches that were
  // integrated and then given up.
  logger_.Trace(
      "Rejected count\n"
      "    Number of external steps                 : %ld\n"
      "    Number of internal steps                 : %ld\n"
      "    Number of f function evaluations         : %ld (%.2f s)\n"
      "    Number of Jac function evaluations       : %ld\n",
      rejected.externalSteps, rejected.internalSteps, rejected.rhsEvaluations, rejected.rhsTime,
      rejected.jacobianEvaluations);
}

}  // namespace corvath
