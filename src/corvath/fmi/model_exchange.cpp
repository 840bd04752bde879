/*
 * Serves a master that integrates the model itself: it moves time and states, reads arrays back,
 * and leads the instance through event mode to continuous time. Setters store values without
 * evaluating; the equations run with the next getter that needs a level, or with the next event
 * pass. The mode decides whether most of the steps are accepted: an event is iterated until a pass
 * converges or the model ends the simulation, and continuous time can be entered after that.
 * Result samples are taken on the way, before the event passes and after them.
 */
#include "corvath/fmi/model_exchange.hpp"

#include <algorithm>

#include "corvath/fmi/call_names.hpp"
#include "corvath/fmi/initialization.hpp"
#include "corvath/fmi/model_call.hpp"
#include "corvath/fmi/result_generation.hpp"
#include "corvath/fmi/termination.hpp"

namespace corvath {
namespace {

constexpr double never = 1e37;  // a time event from here on is none

// A call that passes an array: its name, and that of its count argument.
struct ArrayCall {
  const char* name;
  const char* count = "nx";
};

fmi2Status CheckCount(ModelInstance& instance, ArrayCall call, std::size_t given, std::size_t expected) {
  if (given == expected) return fmi2OK;
  return instance.logger.logInstanceMessage(fmi2Warning, "%s: argument %s = %zu is incorrect, should be %zu", call.name,
                                            call.count, given, expected);
}

// With 3 values and room for 5, three are copied and the last two places keep what they held; with
// room for 2, the third value is dropped.
void CopyWhatFits(std::span<const double> from, std::span<double> to) {
  std::copy_n(from.begin(), std::min(from.size(), to.size()), to.begin());
}

// Hands out one of the instance's arrays, which is current at the given level.
fmi2Status Deliver(ModelInstance& instance, ArrayCall call, std::span<const double> from, std::span<double> to,
                   EvaluationLevel level = EvaluationLevel::uninitialized) {
  // Held back until the end, so that a failed evaluation outranks the wrong count, and a wrong
  // count does not keep the values from being copied.
  const fmi2Status countStatus = CheckCount(instance, call, to.size(), from.size());
  if (const fmi2Status status = EnsureLevel(instance, level, call.name); status != fmi2OK) return status;
  CopyWhatFits(from, to);
  instance.logger.Trace("%s", call.name);
  return countStatus;
}

// The furtherPass set here yields to firstPass while firstEventIteration is still set, because
// callModelBlock looks at that flag first. No call name is given, so the caller can tell an end of
// the simulation by the model from a failure before an error is logged.
EvaluationResult IterateEventOnce(ModelInstance& instance) {
  // What the master has set since the last pass is first carried through the equations.
  if (instance.valuesChanged && !instance.firstEventIteration) {
    setEvaluationPhase(instance.instanceData, EvaluationPhase::plain);
    if (const auto result = callModelBlock(instance, DemandCode::eventIteration); result.failed()) return result;
  }
  setEvaluationPhase(instance.instanceData, EvaluationPhase::furtherPass);
  instance.levelDone = EvaluationLevel::nothing;
  return callModelBlock(instance, DemandCode::eventIteration);
}

}  // namespace

fmi2Status fmiSetTime(ModelInstance& instance, double time) {
  if (instance.mode == modeEventDone) {
    if (!instance.x.empty()) {
      return instance.logger.Refuse("%s: only allowed for discrete models when not in continuous time mode",
                                    fmiCallNames::setTime);
    }
    // A model without states can leave event mode simply by having its time set, without
    // fmiEnterContinuousTimeMode.
    instance.mode = modeContinuousTime;
  } else if (instance.mode != modeContinuousTime && instance.mode != modeInstantiated) {
    return instance.logger.Refuse("%s: not allowed in this state", fmiCallNames::setTime);
  }
  // Setting the same time again does not take the instance off CVODE's path, so it asks for no
  // restart.
  if (time != instance.time) instance.restartNeeded = true;
  MoveTime(instance, time);
  return fmi2OK;
}

void MoveTime(ModelInstance& instance, double time) {
  instance.time = time;
  instance.levelDone = EvaluationLevel::nothing;
  instance.logger.Trace("%s to %g", fmiCallNames::setTime, time);
}

fmi2Status fmiSetContinuousStates(ModelInstance& instance, std::span<const double> states) {
  const fmi2Status status = CheckCount(instance, {fmiCallNames::setContinuousStates}, states.size(), instance.x.size());
  instance.logger.Trace("%s", fmiCallNames::setContinuousStates);
  CopyWhatFits(states, instance.x);
  // Marked even after a wrong count, since the part that fits has been written.
  instance.MarkValuesChanged();
  return status;
}

fmi2Status fmiGetContinuousStates(ModelInstance& instance, std::span<double> states) {
  if (instance.mode == modeInstantiated) return RefuseBeforeInitialization(instance, fmiCallNames::getContinuousStates);
  return Deliver(instance, {fmiCallNames::getContinuousStates}, instance.x, states);
}

fmi2Status fmiGetNominalsOfContinuousStates(ModelInstance& instance, std::span<double> nominals) {
  return Deliver(instance, {fmiCallNames::getNominalsOfContinuousStates}, instance.nominals, nominals);
}

fmi2Status fmiGetDerivatives(ModelInstance& instance, std::span<double> derivatives) {
  if (instance.mode == modeInstantiated) return RefuseBeforeInitialization(instance, fmiCallNames::getDerivatives);
  return Deliver(instance, {fmiCallNames::getDerivatives}, instance.xdot, derivatives, EvaluationLevel::derivatives);
}

fmi2Status fmiGetEventIndicators(ModelInstance& instance, std::span<double> indicators) {
  const char* const name = fmiCallNames::getEventIndicators;
  if (instance.mode <= modeInitialization) {
    return instance.logger.Refuse("%s: fmiExitInitializationMode must be called before calling %s", name, name);
  }
  return Deliver(instance, {name, "ni"}, instance.z, indicators, EvaluationLevel::eventIndicators);
}

fmi2Status fmiCompletedIntegratorStep(ModelInstance& instance, bool noSetFMUStatePriorToCurrentPoint,
                                      fmi2Boolean& enterEventMode, fmi2Boolean& terminateSimulation) {
  TakeResultSample(instance, Sampling::spaced, noSetFMUStatePriorToCurrentPoint);
  terminateSimulation = instance.terminated;
  enterEventMode = instance.solverIntBlock().stepEventRequested;
  instance.logger.Trace("%s", fmiCallNames::completedIntegratorStep);
  return fmi2OK;
}

fmi2Status fmiEnterEventMode(ModelInstance& instance) {
  instance.logger.Trace("%s...", fmiCallNames::enterEventMode);
  if (instance.mode != modeContinuousTime) {
    return instance.logger.Refuse("%s: may only be called in continuous time mode", fmiCallNames::enterEventMode);
  }
  instance.mode = modeEvent;
  // Makes the next evaluation in event mode a firstPass, whichever call asks for it.
  instance.firstEventIteration = true;
  instance.logger.Trace("%s done", fmiCallNames::enterEventMode);
  return fmi2OK;
}

fmi2Status fmiNewDiscreteStates(ModelInstance& instance, fmi2EventInfo& eventInfo) {
  const char* const name = fmiCallNames::newDiscreteStates;
  instance.logger.Trace("%s...", name);
  // Keeps the values from before the pass in the results; fmiEnterContinuousTimeMode adds those
  // from after the event.
  if (!instance.isCoSimulation()) TakeResultSample(instance, Sampling::forced);
  // A model without states need not be told that it is in event mode.
  if (instance.mode == modeEventDone || (instance.mode == modeContinuousTime && instance.x.empty())) {
    instance.mode = modeEvent;
  } else if (instance.mode != modeEvent && instance.mode != modeEventIterating) {
    return instance.logger.Refuse("%s: may only be called in event mode", name);
  }

  // Each pass is compared with its own start, not with the start of the event: if a state goes
  // from 1 to 2 in one pass and stays at 2 in the next, the first reports a change and the second
  // none.
  instance.xPrevious = instance.x;
  const EvaluationResult result = IterateEventOnce(instance);
  eventInfo.valuesOfContinuousStatesChanged = instance.x != instance.xPrevious;

  if (result.qiErr == QiErr::terminated) {
    instance.logger.Trace("%s: simulation terminated by model", name);
    // The fields not named here become zero, so no further pass is asked for and no time event is
    // defined. An end asked for by the model is a normal outcome, hence fmi2OK and no error state.
    eventInfo = {.terminateSimulation = fmi2True,
                 .valuesOfContinuousStatesChanged = eventInfo.valuesOfContinuousStatesChanged,
                 .nextEventTime = never};
    instance.mode = modeEventDone;
    instance.terminated = true;
    return fmi2OK;
  }
  if (result.failed()) {
    ReportFailedEvaluation(instance, fmi2Error, name);
    return enterErrorState(instance);
  }

  instance.mode = result.converged ? modeEventDone : modeEventIterating;
  eventInfo.newDiscreteStatesNeeded = !result.converged;
  eventInfo.terminateSimulation = eventInfo.nominalsOfContinuousStatesChanged = fmi2False;
  const std::optional<double> timeEvent = NextTimeEvent(instance);
  eventInfo.nextEventTimeDefined = timeEvent.has_value();
  // Left untouched when there is no time event, so the master may read it only if
  // nextEventTimeDefined is set.
  if (timeEvent) eventInfo.nextEventTime = *timeEvent;
  instance.logger.Trace("%s completed", name);
  return fmi2OK;
}

fmi2Status fmiEnterContinuousTimeMode(ModelInstance& instance) {
  const char* const name = fmiCallNames::enterContinuousTimeMode;
  instance.logger.Trace("%s...", name);
  if (instance.mode != modeEventDone) {
    return instance.logger.Refuse("%s: may only be called when exited event mode", name);
  }
  TakeResultSample(instance, Sampling::forced);
  instance.mode = modeContinuousTime;
  instance.logger.Trace("%s done", name);
  return fmi2OK;
}

// A stored 2.5 is returned as it is; 1e37 or more, and also NaN, gives no value.
std::optional<double> NextTimeEvent(const ModelInstance& instance) {
  const double time = instance.instanceData.solverRealBlock.nextTimeEvent;
  return time < never ? std::optional(time) : std::nullopt;
}

}  // namespace corvath
