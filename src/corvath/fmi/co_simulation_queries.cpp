// The functions of Co-Simulation besides the step.
#include "corvath/evaluation/value_reference.hpp"
#include "corvath/fmi/call_names.hpp"
#include "corvath/fmi/co_simulation.hpp"
#include "corvath/fmi/initialization.hpp"
#include "corvath/fmi/model_call.hpp"
#include "corvath/fmi/termination.hpp"

namespace corvath {
namespace {

// The variable's index, if it is one of the `count` that the category has.
std::optional<std::size_t> IndexIn(VariableCategory category, std::size_t count, fmi2ValueReference reference) {
  // The level in the top four bits is ignored. Reference 0x05000002 is category 5, input, with
  // index 2: it is accepted with three inputs and rejected with two. The bound matters because
  // callers use the index on arrays unchecked.
  const ValueReference variable = ValueReference::Decode(reference);
  if (variable.category != category || variable.index >= count) return std::nullopt;
  return variable.index;
}

// Needs a driver, and outputs already evaluated at the present time. An output saved as 3 at time
// 2 that is 4 at time 2.5 gives (4 - 3) / 0.5 = 2.
double OutputSlope(ModelInstance& instance, std::size_t output) {
  const DriverState& driver = instance.driver().state();
  const double interval = instance.time - driver.savedOutputTime;
  if (interval > 0) return (instance.y[output] - driver.savedOutputs[output]) / interval;
  // No time has passed since the outputs were saved, so there is no secant. The warning is only
  // logged: its status is dropped, and the caller still answers fmi2OK.
  instance.logger.logInstanceMessage(fmi2Warning, "%s: time interval for estimate is %f, returning 0",
                                     fmiCallNames::getRealOutputDerivatives, interval);
  return 0;
}

fmi2Status UnknownKind(ModelInstance& instance, const char* callName, fmi2StatusKind kind) {
  return instance.logger.logInstanceMessage(fmi2Discard, "%s: fmiStatusKind %d unknown", callName, kind);
}

fmi2Status NoAsynchronousStatus(ModelInstance& instance, const char* callName) {
  return instance.logger.logInstanceMessage(
      fmi2Discard, "%s: not supported since asynchronous execution of fmiDoStep is not supported", callName);
}

}  // namespace

fmi2Status fmiSetRealInputDerivatives(ModelInstance& instance, References references,
                                      std::span<const fmi2Integer> orders, std::span<const double> values) {
  const char* const name = fmiCallNames::setRealInputDerivatives;
  InstanceLogger& logger = instance.logger;
  if (instance.mode == modeInstantiated) return RefuseBeforeInitialization(instance, name);
  // Only the number of references is checked, so orders and values must be at least as long. An
  // empty list is refused, not taken as nothing to do.
  if (references.empty() || references.size() > instance.u.size()) {
    return logger.Refuse("%s: invalid nvr = %zu (number of inputs = %zu), ignoring call", name, references.size(),
                         instance.u.size());
  }
  // Must come before the driver is dereferenced below.
  if (!instance.cvodeDriver) return RefuseWithoutDriver(instance, name);

  InputExtrapolation& inputs = instance.cvodeDriver->state().inputs;
  for (std::size_t i = 0; i < references.size(); ++i) {
    if (orders[i] != 1) return logger.Refuse("%s: derivative order %d is not supported", name, orders[i]);
    const auto input = IndexIn(VariableCategory::input, instance.u.size(), references[i]);
    if (!input) return logger.Refuse("%s: variable is not input", name);
    inputs.inputDerivatives[*input] = values[i];
  }
  // Comes after the loop, so that all the new slopes are in place when the present time and inputs
  // are handed over as the starting point.
  inputs.Start(instance.time, instance.u);
  instance.restartNeeded = true;  // CVODE may be far ahead, with the inputs as they were
  logger.Trace("%s", name);
  return fmi2OK;
}

fmi2Status fmiGetRealOutputDerivatives(ModelInstance& instance, References references,
                                       std::span<const fmi2Integer> orders, std::span<double> values) {
  const char* const name = fmiCallNames::getRealOutputDerivatives;
  InstanceLogger& logger = instance.logger;
  if (instance.mode == modeInstantiated) return RefuseBeforeInitialization(instance, name);
  if (references.empty() || references.size() > instance.y.size()) {
    return logger.Refuse("%s: invalid nvr = %zu (number of outputs = %zu)", name, references.size(), instance.y.size());
  }
  if (!instance.cvodeDriver) return RefuseWithoutDriver(instance, name);
  // Brings y up to date first, since OutputSlope reads it directly. A failure here puts the
  // instance into its error state, unlike the refusals around it.
  if (callModelBlock(instance, DemandCode::outputs, name).failed()) return enterErrorState(instance);

  for (std::size_t i = 0; i < references.size(); ++i) {
    if (orders[i] < 1) return logger.Refuse("%s: derivative order 0 is not allowed", name);
    const auto output = IndexIn(VariableCategory::output, instance.y.size(), references[i]);
    // Only order 1 needs the variable's index. For order 2 and above the reference is not checked
    // and the value is 0; for order 1 this return guarantees that output holds an index when it is
    // dereferenced.
    if (orders[i] == 1 && !output) return logger.Refuse("%s: variable is not output", name);
    values[i] = orders[i] == 1 ? OutputSlope(instance, *output) : 0;
  }
  logger.Trace("%s", name);
  return fmi2OK;
}

fmi2Status fmiGetRealStatus(ModelInstance& instance, fmi2StatusKind kind, fmi2Real& value) {
  // For any other kind the value is left unwritten, so the caller must look at the status first.
  if (kind != fmi2LastSuccessfulTime) return UnknownKind(instance, "fmiGetRealStatus", kind);
  value = instance.time;
  return fmi2OK;
}

fmi2Status fmiGetBooleanStatus(ModelInstance& instance, fmi2StatusKind kind, fmi2Boolean& value) {
  // This is how a caller learns, after a step answered with fmi2Discard, whether the model itself
  // ended the simulation.
  if (kind != fmi2Terminated) return UnknownKind(instance, "fmiGetBooleanStatus", kind);
  value = instance.terminated;
  return fmi2OK;
}

// Takes no place for a value because no kind has an integer answer.
fmi2Status fmiGetIntegerStatus(ModelInstance& instance, fmi2StatusKind kind) {
  return UnknownKind(instance, "fmiGetIntegerStatus", kind);
}

fmi2Status fmiGetStringStatus(ModelInstance& instance) { return NoAsynchronousStatus(instance, "fmiGetStringStatus"); }

fmi2Status fmiGetStatus(ModelInstance& instance) { return NoAsynchronousStatus(instance, "fmiGetStatus"); }

// A step is over when fmiDoStep returns, so there is never one left to cancel, and the instance
// stays as it is.
fmi2Status fmiCancelStep(ModelInstance& instance) {
  return instance.logger.logInstanceMessage(fmi2Discard,
                                            "fmiCancelStep: asynchronous execution of fmiDoStep is not supported");
}

// The derivative functions return this before they touch the driver; callName serves only the
// message.
fmi2Status RefuseWithoutDriver(ModelInstance& instance, const char* callName) {
  return instance.logger.Refuse("%s: only allowed for a running Co-Simulation instance", callName);
}

}  // namespace corvath
