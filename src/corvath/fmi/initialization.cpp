/*
 * Takes an instance from its setup through initialisation mode into the mode it runs in. Entering
 * the mode makes the first pass over the model's initialisation and, for Co-Simulation, starts
 * CVODE; leaving it evaluates the initialisation once more and restarts CVODE if there is a
 * driver. Both check the mode first and move it on only after everything has succeeded, so they
 * work only in this order. Co-Simulation goes on in continuous-time mode, Model Exchange in event
 * mode.
 */
#include "corvath/fmi/initialization.hpp"

#include <new>

#include "corvath/fmi/call_names.hpp"
#include "corvath/fmi/model_call.hpp"
#include "corvath/fmi/model_exchange.hpp"
#include "corvath/fmi/result_generation.hpp"
#include "corvath/fmi/termination.hpp"

namespace corvath {
namespace {

// The first pass of the initialisation. The rest follows when the master leaves initialisation mode.
fmi2Status fmiInitialize(ModelInstance& instance) {
  instance.terminated = false;
  initSolverBlocks(instance.solverRealBlock(), instance.solverIntBlock());
  // Reads the solver block that has just been initialised, so it has to come after it. Inline
  // integration stays off in Model Exchange, whatever the model wants.
  setInlineIntegration(instance.instanceData, instance.isCoSimulation() && instance.solverIntBlock().inlineIntegration);
  instance.levelDone = EvaluationLevel::uninitialized;
  setEvaluationPhase(instance.instanceData, EvaluationPhase::firstPass);
  if (callModelBlock(instance, DemandCode::initialization, "fmiInitialize").failed()) {
    instance.logger.logInstanceMessage(
        fmi2Error,
        "Unless otherwise indicated by error messages, possible errors are (non-exhaustive):\n"
        "The model references external data that is not present on the target machine, at least not with the same "
        "location.\n");
    return enterErrorState(instance);
  }
  // Comes last, so that a failed first pass sets up no results.
  resultSetup(instance);
  return fmi2OK;
}

fmi2Status slaveInitialize(ModelInstance& instance) try {
  MoveTime(instance, instance.startTime);
  if (const fmi2Status status = fmiInitialize(instance); status != fmi2OK) return status;
  // CVODE is about to start from the start time, which settles a restart that fmiSetupExperiment
  // may have asked for.
  instance.restartNeeded = false;
  // A driver that does not start is fatal, as is running out of memory on the way, whereas a
  // failure of the model itself returns what enterErrorState gives.
  return cvodeSetup(instance, instance.tolerance) ? fmi2OK : fmi2Fatal;
} catch (const std::bad_alloc&) {
  return fmi2Fatal;
}

fmi2Status EnterInitialization(ModelInstance& instance, const char* callName, fmi2Status initialize(ModelInstance&)) {
  instance.logger.Trace("%s...", callName);
  if (instance.mode != modeInstantiated) {
    return instance.logger.Refuse("model cannot be initialized in current state(%d)", static_cast<int>(instance.mode));
  }
  if (const fmi2Status status = initialize(instance); status != fmi2OK) return status;
  instance.mode = modeInitialization;
  instance.logger.Trace("%s completed", callName);
  return fmi2OK;
}

fmi2Status finishInitialization(ModelInstance& instance, const char* callName, InstanceMode newMode) {
  instance.logger.Trace("%s...", callName);
  if (instance.mode != modeInitialization) {
    return instance.logger.Refuse("%s: may only called in initialization mode", callName);
  }
  // The phase tells the model that this is no longer the first pass, so it must be set before the
  // block is called.
  setEvaluationPhase(instance.instanceData, EvaluationPhase::leavingInitialization);
  if (callModelBlock(instance, DemandCode::initialization).failed()) return enterErrorState(instance);
  // CVODE was started after the first pass of the initialisation, and the later ones may have moved the states.
  if (instance.cvodeDriver && !instance.cvodeDriver->cvodeReinit()) return enterErrorState(instance);
  instance.mode = newMode;
  instance.logger.Trace("%s completed", callName);
  return fmi2OK;
}

}  // namespace

fmi2Status fmiSetupExperiment(ModelInstance& instance, bool toleranceDefined, double tolerance, double startTime,
                              std::optional<double> stopTime) {
  if (toleranceDefined && !instance.isCoSimulation()) {
    instance.logger.logInstanceMessage(
        fmi2Warning,
        "%s: tolerance control not supported for fmuType fmi2ModelExchange, setting toleranceDefined to fmi2False",
        fmiCallNames::setupExperiment);
    tolerance = 0;
  }
  instance.tolerance = tolerance;
  instance.startTime = startTime;
  instance.stopTime = stopTime;
  // With the time at 0, a start time of 5 asks for a restart. An equal start time leaves the flag
  // as it is and does not withdraw an earlier request.
  if (startTime != instance.time) instance.restartNeeded = true;
  instance.time = startTime;
  // Whatever was evaluated so far belongs to the old time.
  instance.levelDone = EvaluationLevel::nothing;
  instance.logger.Trace("%s: startTime is set to %g", fmiCallNames::setupExperiment, startTime);
  return fmi2OK;
}

fmi2Status fmiEnterInitializationMode(ModelInstance& instance) {
  return instance.isCoSimulation()
             ? EnterInitialization(instance, fmiCallNames::enterSlaveInitializationMode, slaveInitialize)
             : EnterInitialization(instance, fmiCallNames::enterModelInitializationMode, fmiInitialize);
}

fmi2Status fmiExitInitializationMode(ModelInstance& instance) {
  if (instance.isCoSimulation()) {
    return finishInitialization(instance, fmiCallNames::exitSlaveInitializationMode, modeContinuousTime);
  }
  const fmi2Status status = finishInitialization(instance, fmiCallNames::exitModelInitializationMode, modeEvent);
  // Also when refused or failed: the next evaluation in event mode is a first iteration whatever came before.
  instance.firstEventIteration = true;
  return status;
}

// Replaces any driver that is there. One that fails to start is removed again, so that the
// presence of a driver means that it has been started. Running out of memory is left to the
// callers: slaveInitialize makes it fatal, and fmiSetFMUstate enters the error state.
bool cvodeSetup(ModelInstance& instance, double relativeTolerance) {
  instance.cvodeDriver.emplace(instance, instance.model.jacobianGroupList(), instance.logger, &instance.memory);
  if (!instance.cvodeDriver->Start(relativeTolerance)) instance.cvodeDriver.reset();
  return instance.cvodeDriver.has_value();
}

fmi2Status RefuseBeforeInitialization(ModelInstance& instance, const char* callName) {
  return instance.logger.Refuse("%s: fmiEnterInitializationMode must be called before calling %s", callName, callName);
}

}  // namespace corvath
