// The step of Co-Simulation.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "corvath/fmi/call_names.hpp"
#include "corvath/fmi/co_simulation.hpp"
#include "corvath/fmi/model_call.hpp"
#include "corvath/fmi/model_exchange.hpp"
#include "corvath/fmi/result_generation.hpp"
#include "corvath/fmi/termination.hpp"

namespace corvath {
namespace {

// Brings all variables up to date as they are before the event, and then iterates the event until it settles.
Outcome eventUpdate(ModelInstance& instance) {
  if (!callModelBlock(instance, DemandCode::auxiliaries).failed()) {
    // The pass above has evaluated everything as it was before the event. Clearing the level keeps
    // the event iteration from taking those values for ones that are still good.
    instance.levelDone = EvaluationLevel::nothing;
    if (!callModelBlock(instance, DemandCode::eventIteration).failed()) return Outcome::success;
  }
  // A failed block of either kind ends up here, and qiErr tells the two reasons apart: a model
  // that asked for the end of the simulation is traced, while anything else is reported as an
  // error.
  if (instance.qiErr == QiErr::terminated) {
    instance.logger.Trace("event updating: simulation terminated by model");
    return Outcome::terminatedByModel;
  }
  ReportFailedEvaluation(instance, fmi2Error, "event updating");
  return Outcome::failure;
}

// The instance as the CVODE driver sees it, for the length of one integration.
class DrivenInstance final : public DrivenModel {
 public:
  // The flag is tied to the object's lifetime, so it is cleared on every way out of the
  // integration, an exception included. The destructor also drops a pending error, which would
  // otherwise make AtTrialPoint refuse all evaluations of the next integration.
  explicit DrivenInstance(ModelInstance& instance) : instance_(instance) { instance_.integrating = true; }
  ~DrivenInstance() { instance_.integrating = instance_.errorStatePending = false; }

  bool Derivatives(double time, std::span<double> states, std::span<double> derivatives) override {
    return AtTrialPoint(time, states, fmiGetDerivatives, derivatives);
  }

  bool EventIndicators(double time, std::span<double> states, std::span<double> indicators) override {
    return AtTrialPoint(time, states, fmiGetEventIndicators, indicators);
  }

  bool UpdateOutputs() override {
    return !callModelBlock(instance_, DemandCode::outputs, "fetching current output").failed();
  }

  // The result file gets two samples at the same time, one before and one after the event. The
  // second is also taken when the model terminates the simulation, so that its last values are on
  // record.
  Outcome HandleEvent(double time) override {
    MoveTime(instance_, time);
    TakeResultSample(instance_, Sampling::forced);
    const Outcome outcome = eventUpdate(instance_);
    if (outcome != Outcome::failure) TakeResultSample(instance_, Sampling::forced);
    return outcome;
  }

 private:
  using Getter = fmi2Status(ModelInstance&, std::span<double>);

  // Lends the instance to the solver for one evaluation: time and states are swapped for the trial
  // values, the getter runs, and both are put back. The level is cleared before, so that the
  // getter evaluates at the trial point, and again after, so that nothing computed there passes
  // for a value at the instance's own time and states.
  bool AtTrialPoint(double time, std::span<double> states, Getter get, std::span<double> result) {
    // CVODE would try to get round the failure with shorter steps. This makes it give up.
    if (instance_.errorStatePending) return false;

    const double ownTime = std::exchange(instance_.time, time);
    instance_.evaluatedStates = states;
    instance_.levelDone = EvaluationLevel::nothing;
    const fmi2Status status = get(instance_, result);
    instance_.levelDone = EvaluationLevel::nothing;
    instance_.evaluatedStates = instance_.x;
    instance_.time = ownTime;
    // A warning counts as a failure too.
    return status == fmi2OK;
  }

  ModelInstance& instance_;
};

// Termination by the model is no error: the step is discarded, the instance leaves its error state
// alone, and the flag set here makes CheckStep refuse later steps.
fmi2Status StatusOf(ModelInstance& instance, Outcome outcome) {
  if (outcome == Outcome::success) return fmi2OK;
  if (outcome == Outcome::failure) return enterErrorState(instance);
  instance.terminated = true;
  return instance.logger.logInstanceMessage(fmi2Discard, "fmiDoStep: simulation terminated by model");
}

// This is also the whole of a step of size zero. The event may have changed the states, so CVODE
// has to start again from them before it integrates on. The restart request is withdrawn only once
// that has worked.
fmi2Status doStepEventUpdate(ModelInstance& instance) {
  if (const Outcome outcome = eventUpdate(instance); outcome != Outcome::success) return StatusOf(instance, outcome);
  if (!instance.driver().cvodeReinit()) return enterErrorState(instance);
  instance.restartNeeded = false;
  return fmi2OK;
}

// A time event or a step event, of which the result file shows both sides.
fmi2Status SampledEventUpdate(ModelInstance& instance, bool noRollback) {
  TakeResultSample(instance, Sampling::forced, noRollback);
  const fmi2Status status = doStepEventUpdate(instance);
  if (status == fmi2OK) TakeResultSample(instance, Sampling::forced, noRollback);
  return status;
}

// The DrivenInstance is gone when this returns, so a caller that goes on to enterErrorState does
// so with the integrating flag already cleared.
Outcome RunDriver(ModelInstance& instance, double tout) {
  DrivenInstance driven(instance);
  return instance.driver().cvodeIntegrateTo(driven, tout);
}

fmi2Status IntegrateTo(ModelInstance& instance, double tout, bool noRollback) {
  if (const Outcome outcome = RunDriver(instance, tout); outcome != Outcome::success) {
    if (outcome == Outcome::failure) {
      instance.logger.logInstanceMessage(fmi2Error, "fmiDoStep: integration_step failed");
    }
    return StatusOf(instance, outcome);
  }
  MoveTime(instance, tout);
  // Inputs with given derivatives keep moving during the step, so u is brought to the time just
  // reached before an event update or the next stretch uses it.
  instance.driver().state().inputs.extrapolateInputs(tout, instance.u);
  return instance.solverIntBlock().stepEventRequested ? SampledEventUpdate(instance, noRollback) : fmi2OK;
}

// Integrates from time event to time event. One at the very end belongs to this step.
fmi2Status AdvanceTo(ModelInstance& instance, double end, bool noRollback) {
  // Take a step from 0 to 2 with time events at 1 and 2. It integrates to 1, updates there,
  // integrates to 2, and goes round once more because the event at 2 is still due. The flag then
  // ends the loop, even if the model names 2 as its next event again.
  for (bool endEventHandled = false;;) {
    // Without a time event, infinity lets std::min below choose the end of the step.
    const double timeEvent = NextTimeEvent(instance).value_or(std::numeric_limits<double>::infinity());
    if (end <= instance.time && (end != timeEvent || endEventHandled)) return fmi2OK;

    fmi2Status status;
    if (timeEvent > instance.time) {
      status = IntegrateTo(instance, std::min(timeEvent, end), noRollback);
    } else {
      MoveTime(instance, timeEvent);
      endEventHandled = timeEvent == end;
      status = SampledEventUpdate(instance, noRollback);
    }
    if (status != fmi2OK) return status;
  }
}

fmi2Status CheckStep(ModelInstance& instance, double communicationPoint, double stepSize) {
  InstanceLogger& logger = instance.logger;
  if (instance.mode <= modeInitialization) {
    return logger.Refuse("fmiDoStep: Initialization must be finished before calling fmiDoStep");
  }
  // Negated so that a communication point that is not a number is refused as well.
  if (!(std::abs(instance.time - communicationPoint) < TimeTolerance(instance.time))) {
    return logger.Refuse("fmiDoStep: currentCommunicationPoint = %.16f, expected %.16f", communicationPoint,
                         instance.time);
  }
  if (instance.mode == modeTerminated || instance.terminated) {
    return logger.Refuse("fmiDoStep: model terminated in previous step");
  }
  if (!instance.cvodeDriver) return RefuseWithoutDriver(instance, fmiCallNames::doStep);
  if (instance.mode != modeContinuousTime) return logger.Refuse("fmiDoStep: not allowed in event mode");
  // A step size that is not a number passes the first test but makes the sum not finite. Zero is
  // allowed and asks for an event update only.
  if (stepSize < 0 || !std::isfinite(communicationPoint + stepSize)) {
    return logger.Refuse("fmiDoStep: invalid communicationStepSize = %g", stepSize);
  }
  return fmi2OK;
}

// Where the step is to end: at the stop time if it passes that by rounding only, and nowhere if by more.
std::optional<double> EndWithinStopTime(ModelInstance& instance, double end) {
  if (!instance.stopTime || !(end > *instance.stopTime)) return end;
  const double stopTime = *instance.stopTime;
  const double excess = end - stopTime;
  // The communication point alone may be off by nearly one tolerance. An end 1.5 tolerances past
  // the stop time is thus cut back to it, and one 3 tolerances past is refused.
  if (excess > 2 * TimeTolerance(stopTime)) {
    instance.logger.Refuse("fmiDoStep: trying to compute past tStop = %f, to %.16f,  at t = %f", stopTime, end,
                           instance.time);
    return std::nullopt;
  }
  instance.logger.Trace("t = %f: Reducing communicationStepSize %.16e s to avoid passing tStop.\n", instance.time,
                        excess);
  return stopTime;
}

}  // namespace

fmi2Status fmiDoStep(ModelInstance& instance, double currentCommunicationPoint, double communicationStepSize,
                     bool noSetFMUStatePriorToCurrentPoint) {
  if (CheckStep(instance, currentCommunicationPoint, communicationStepSize) != fmi2OK) return fmi2Warning;
  if (communicationStepSize == 0) return doStepEventUpdate(instance);
  const std::optional<double> end = EndWithinStopTime(instance, currentCommunicationPoint + communicationStepSize);
  if (!end) return fmi2Warning;

  // A pending restart needs the event update and a fresh CVODE. Otherwise it is enough that the
  // derivatives are up to date.
  fmi2Status status = instance.restartNeeded
                          ? doStepEventUpdate(instance)
                          : EnsureLevel(instance, EvaluationLevel::derivatives, fmiCallNames::doStep);
  if (status == fmi2OK) status = AdvanceTo(instance, *end, noSetFMUStatePriorToCurrentPoint);
  if (status != fmi2OK) return status;

  // The end follows from the master's communication point, which may differ a little from the
  // instance's time. Taking it exactly keeps such differences from adding up over many steps.
  instance.time = *end;
  TakeResultSample(instance, Sampling::forced, noSetFMUStatePriorToCurrentPoint);
  // CVODE has run on beyond the end with inputs that were still moving, whereas they stand still from here.
  if (std::exchange(instance.driver().state().inputs.extrapolating, false)) instance.restartNeeded = true;
  instance.logger.Trace("%s", fmiCallNames::doStep);
  return fmi2OK;
}

}  // namespace corvath
