#include "runtime/core/run_flags.hpp"

#include "runtime/core/exit.hpp"
#include "runtime/core/global_system.hpp"
#include "runtime/core/messages.hpp"

namespace qel {

void RunFlags::RefuseQuery(const char* query) {
  MessageFprintf(stderr, "A call has been made to the function %s ", query);
  MessageFprintf(stderr, "before critical variables have been initialized. \n");
  MessageFprintf(stderr, "Do not call this function from the initialization ");
  MessageFprintf(stderr, " function of a submodel.\n");
  SystemExit(1);
}

double RunFlags::getfixedtimestep() const {
  if (fixedStepCode_ == 0) {
    MessageFprintf(stderr, "getfixedtimestep> using variable step solver\n");
    SystemExit(1);
  }
  return fixedTimeStep_;
}

void SetRunType(GlobalSystem& system, int runType) {
  const auto has = [runType](int bit) { return (runType & bit) != 0; };
  if (!has(RunType::stabilizing) && !has(RunType::dynamic)) {
    MessageFprintf(stderr, "\nThe runtype option is not valid\n");
    MessageFprintf(stderr, "Dynamic or Stabilizing, or both, needs to be selected\n");
    SystemExit(1);
  }

  RunFlags& flags = system.runFlags = {};
  flags.initialised_ = true;
  flags.continuation_ = has(RunType::continuation);
  flags.useOldFinalValues_ = has(RunType::useOldFinalValues);
  flags.stabilizing_ = has(RunType::stabilizing);
  flags.dynamic_ = has(RunType::dynamic);
  flags.holdInputs_ = has(RunType::holdInputs);
  if (flags.dynamic_ && flags.continuation_ && flags.useOldFinalValues_) {
    MessageFprintf(stderr,
                   "\nWarning: continuation run selected with 'use old final values' option. "
                   "The second one is not needed.\n");
    flags.useOldFinalValues_ = false;
  }
  if (has(RunType::fullJacobian)) system.context.switches.SetFullJacobianEvaluation();
}

void SetFixedTimeStep(GlobalSystem& system, double step) {
  system.statistics.RecordStepSize(step);
  system.runFlags.fixedTimeStep_ = step;
}

}  // namespace qel
