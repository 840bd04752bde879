/*
 * Ends a run and returns an instance to its start. Terminating runs the model's terminal section
 * if the model has neither failed nor ended the simulation, then releases the driver, the results
 * and the model's objects, and changes the mode last. A reset goes through the same termination if
 * the run is still going. A failure during a run leads there too, but has to wait while the driver
 * is running.
 */
#include "corvath/fmi/termination.hpp"

#include <algorithm>

#include "corvath/fmi/call_names.hpp"
#include "corvath/fmi/model_call.hpp"
#include "corvath/fmi/result_generation.hpp"
#include "corvath/results/block_profiling.hpp"

namespace corvath {
namespace {

// Only for a model that has neither failed nor ended the simulation itself.
fmi2Status RunTerminalSection(ModelInstance& instance) {
  if (instance.qiErr != QiErr::ok || instance.terminated) return fmi2OK;
  // Not through callModelBlock, which may replace the demand: in initialisation mode it would run
  // the initialisation instead.
  Evaluate(instance, DemandCode::terminalSection);
  if (instance.qiErr == QiErr::ok || instance.qiErr == QiErr::terminated) return fmi2OK;
  return instance.logger.logInstanceMessage(fmi2Error, "%s: calling terminal section of modelBlock failed, QiErr = %d",
                                            fmiCallNames::terminate, static_cast<int>(instance.qiErr));
}

void cvodeStatisticsAndFree(ModelInstance& instance) {
  if (!instance.cvodeDriver) return;
  instance.cvodeDriver->LogStatistics();
  instance.cvodeDriver.reset();
}

fmi2Status EndRun(ModelInstance& instance) {
  const fmi2Status status = RunTerminalSection(instance);
  cvodeStatisticsAndFree(instance);
  // The profiles are taken from the instance data, so they are printed before terminalReset.
  printBlockProfiling(getBlockProfiles(instance.instanceData), instance.logger);
  resultTeardown(instance);
  terminalReset(instance.instanceData);
  instance.mode = modeTerminated;
  return status;
}

fmi2Status RefuseSecondTermination(ModelInstance& instance) {
  return instance.logger.Refuse("%s: already terminated, ignoring call", fmiCallNames::terminate);
}

fmi2Status fmiTerminateModel(ModelInstance& instance) {
  if (instance.mode == modeTerminated) return RefuseSecondTermination(instance);
  instance.logger.Trace("%s", fmiCallNames::terminate);
  return EndRun(instance);
}

fmi2Status fmiTerminateSlave(ModelInstance& instance) {
  instance.logger.Trace("%s...", fmiCallNames::terminate);
  if (instance.mode == modeTerminated) return RefuseSecondTermination(instance);
  const fmi2Status status = EndRun(instance);
  instance.logger.Trace("%s completed", fmiCallNames::terminate);
  return status;
}

}  // namespace

fmi2Status fmiTerminate(ModelInstance& instance) {
  return instance.isCoSimulation() ? fmiTerminateSlave(instance) : fmiTerminateModel(instance);
}

fmi2Status fmiReset(ModelInstance& instance) {
  instance.logger.Trace("%s...", fmiCallNames::reset);
  if (instance.mode == modeInstantiated) {
    instance.logger.Trace("%s: already reset, ignoring call", fmiCallNames::reset);
    return fmi2OK;
  }
  // After an error here the mode is already modeTerminated, so a second reset skips this step and
  // goes on to the start values.
  if (instance.mode != modeTerminated && fmiTerminate(instance) == fmi2Error) return fmi2Error;
  if (!loadStartValues(instance, fmiCallNames::reset)) return fmi2Error;
  // These two are not among the values that loadStartValues fills.
  std::ranges::fill(instance.y, 0.0);
  std::ranges::fill(instance.w, 0.0);
  instance.mode = modeInstantiated;
  instance.logger.Trace("%s completed", fmiCallNames::reset);
  return fmi2OK;
}

fmi2Status enterErrorState(ModelInstance& instance) {
  // Terminating now would destroy the driver while its own call is still on the stack.
  if (instance.integrating) {
    instance.errorStatePending = true;
  } else if (instance.mode == modeInstantiated) {
    // No run has begun, so the mode is set directly and the terminal section is left out.
    instance.mode = modeTerminated;
  } else if (instance.mode != modeTerminated) {
    fmiTerminate(instance);
  }
  return fmi2Error;
}

}  // namespace corvath
