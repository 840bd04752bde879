// The 34 functions of FMI 2.0 Co-Simulation, for both templates.

#include <exception>
#include <type_traits>

#include "fmi/fmi2.hpp"
#include "fmu/common/component.hpp"
#include "fmu/common/logger_bridge.hpp"

namespace {

using qel::FmuComponent;

// The back ends contain the fatal exits. What is left to catch is this layer's own want of memory.
template <class Body>
fmi2Status Serve(fmi2Component component, const char* function, Body body) {
  // Without an instance there is no logger, so a null handle is answered without a message.
  if (component == nullptr) return fmi2Error;
  // The handle was made from an FmuComponent pointer in fmi2Instantiate, and the cast from void
  // must name that same type; a derived class here could give a wrong address.
  auto& instance = *static_cast<FmuComponent*>(component);
  try {
    return body(instance);
  } catch (const std::exception&) {
    // An exception must not reach a master that expects a C interface. The first %s takes the
    // model identifier, which Report puts before the function's name.
    return instance.logger().Error("%s%s: memory allocation failed", function);
  }
}

// For calls that have nothing to do: the instance is neither read nor changed.
fmi2Status Accept(fmi2Component component) { return component != nullptr ? fmi2OK : fmi2Error; }

fmi2Status Unsupported(fmi2Component component, const char* function, fmi2Status status = fmi2Warning) {
  return Serve(component, function,
               [&](FmuComponent& instance) { return NotSupported(instance.logger(), function, status); });
}

fmi2Status RefuseNull(FmuComponent& instance, const char* function) {
  return instance.logger().Error("%s%s called with a null pointer", function);
}

// Whether an array that should have elements is null.
bool IsMissing(std::size_t count, const fmi2ValueReference* references, const auto* values) {
  return count != 0 && (references == nullptr || values == nullptr);
}

// Constant values are to be set, and others to be filled.
template <class Value>
fmi2Status AccessValues(fmi2Component component, const char* function, const fmi2ValueReference* references,
                        std::size_t count, Value* values) {
  return Serve(component, function, [&](FmuComponent& instance) {
    if (IsMissing(count, references, values)) return RefuseNull(instance, function);
    // The constness of the elements picks the direction. For texts it is that of the pointer, not
    // of the characters: fmi2GetString makes Value const char*, which is not const, so Get is
    // called, while fmi2SetString makes it const char* const, so Set is called.
    if constexpr (std::is_const_v<Value>) {
      return instance.Set({references, count}, values);
    } else {
      return instance.Get({references, count}, values);
    }
  });
}

// Each of the two status queries that answer at all answers one kind.
template <class Value, class Answer>
fmi2Status QueryStatus(fmi2Component component, const char* function, fmi2StatusKind kind, fmi2StatusKind answered,
                       Value* value, Answer answer) {
  // Indexed by the kind itself, so the names must stay in the order of fmi2StatusKind, which
  // counts from 0.
  static constexpr const char* kinds[] = {"fmi2DoStepStatus", "fmi2PendingStatus", "fmi2LastSuccessfulTime",
                                          "fmi2Terminated"};
  return Serve(component, function, [&](FmuComponent& instance) {
    if (kind == answered) {
      if (value == nullptr) return RefuseNull(instance, function);
      *value = (instance.*answer)();
      return fmi2OK;
    }
    // A master may pass any number as a kind, and one outside the enumeration would index past the
    // table, so it is discarded without a message. A known kind is named: fmi2GetRealStatus asked
    // for fmi2Terminated, which is 3, logs kinds[3].
    if (kind < fmi2DoStepStatus || kind > fmi2Terminated) return fmi2Discard;
    return instance.logger().Report(fmi2Discard, "error", "%s%s: %s argument not supported\n", function, kinds[kind]);
  });
}

}  // namespace

const char* fmi2GetTypesPlatform() { return fmi2TypesPlatform; }

const char* fmi2GetVersion() { return fmi2Version; }

fmi2Status fmi2SetDebugLogging(fmi2Component component, fmi2Boolean loggingOn, std::size_t, const fmi2String[]) {
  return Serve(component, __func__, [&](FmuComponent& instance) {
    // This switches only the debug messages; errors and warnings are sent in either case. The
    // categories that the master lists are ignored.
    instance.logger().SetDebugging(loggingOn != fmi2False);
    return fmi2OK;
  });
}

fmi2Component fmi2Instantiate(fmi2String instanceName, fmi2Type type, fmi2String, fmi2String resourceLocation,
                              const fmi2CallbackFunctions* callbacks, fmi2Boolean, fmi2Boolean loggingOn) {
  // Without callbacks there is no logger to explain a failure, so null is the whole answer.
  if (callbacks == nullptr) return nullptr;
  // A null name becomes an empty one, because the logger hands it to the master as text. The
  // unnamed arguments, the GUID and the visible flag, have no effect.
  const qel::Instantiation instantiation{instanceName ? instanceName : "", *callbacks, loggingOn != fmi2False};
  // Ownership passes to the master, which gives it back through fmi2FreeInstance. After a failed
  // instantiation there is nothing to release, and the master gets null.
  return FmuComponent::Instantiate(instantiation, type, resourceLocation).release();
}

void fmi2FreeInstance(fmi2Component component) {
  // Deleting null does nothing, and the virtual destructor takes the derived part along. The
  // message target is withdrawn only after the destructor has run.
  delete static_cast<FmuComponent*>(component);
  qel::WithdrawMessageTarget();
}

fmi2Status fmi2SetupExperiment(fmi2Component component, fmi2Boolean toleranceDefined, fmi2Real tolerance,
                               fmi2Real startTime, fmi2Boolean stopTimeDefined, fmi2Real stopTime) {
  return Serve(component, __func__, [&](FmuComponent& instance) {
    // The flag decides, not the number: a tolerance of 0 with its flag off arrives as no
    // tolerance, not as 0. SetupExperiment returns no status, so doubtful values do not make the
    // call fail here.
    instance.SetupExperiment(toleranceDefined != fmi2False ? std::optional(tolerance) : std::nullopt, startTime,
                             stopTimeDefined == fmi2True ? std::optional(stopTime) : std::nullopt);
    return fmi2OK;
  });
}

// Nothing is recorded here, so the instance cannot tell whether a master made this call before
// fmi2ExitInitializationMode.
fmi2Status fmi2EnterInitializationMode(fmi2Component component) { return Accept(component); }

fmi2Status fmi2ExitInitializationMode(fmi2Component component) {
  return Serve(component, __func__, [](FmuComponent& instance) { return instance.ExitInitializationMode(); });
}

fmi2Status fmi2Terminate(fmi2Component component) {
  return Serve(component, __func__, [](FmuComponent& instance) { return instance.Terminate(); });
}

fmi2Status fmi2Reset(fmi2Component component) {
  return Serve(component, __func__, [](FmuComponent& instance) {
    return instance.logger().Error("%sfmi2Reset called. This is not allowed");
  });
}

fmi2Status fmi2GetReal(fmi2Component component, const fmi2ValueReference references[], std::size_t count,
                       fmi2Real values[]) {
  return AccessValues(component, __func__, references, count, values);
}

fmi2Status fmi2SetReal(fmi2Component component, const fmi2ValueReference references[], std::size_t count,
                       const fmi2Real values[]) {
  return AccessValues(component, __func__, references, count, values);
}

fmi2Status fmi2GetInteger(fmi2Component component, const fmi2ValueReference references[], std::size_t count,
                          fmi2Integer values[]) {
  return AccessValues(component, __func__, references, count, values);
}

fmi2Status fmi2SetInteger(fmi2Component component, const fmi2ValueReference references[], std::size_t count,
                          const fmi2Integer values[]) {
  return AccessValues(component, __func__, references, count, values);
}

fmi2Status fmi2GetString(fmi2Component component, const fmi2ValueReference references[], std::size_t count,
                         fmi2String values[]) {
  return AccessValues(component, __func__, references, count, values);
}

fmi2Status fmi2SetString(fmi2Component component, const fmi2ValueReference references[], std::size_t count,
                         const fmi2String values[]) {
  return AccessValues(component, __func__, references, count, values);
}

fmi2Status fmi2GetBoolean(fmi2Component component, const fmi2ValueReference[], std::size_t count, fmi2Boolean[]) {
  return Serve(component, __func__, [&](FmuComponent& instance) {
    // An empty request succeeds, even with null arrays. Otherwise the count is cast for the
    // message, because %d reads an int from the variable arguments and size_t may be wider.
    if (count != 0) {
      return instance.logger().Error(
          "%sfmi2GetBoolean: called at %f with %d value(s), this is not supported since %s Tarnwick does not export "
          "Boolean scalar variables\n",
          instance.lastTime(), static_cast<int>(count), qel::unitTemplate.maker);
    }
    instance.logger().Debug("%sfmi2GetBoolean called at t= %25.18e with %d value(s)", instance.lastTime(), 0);
    return fmi2OK;
  });
}

fmi2Status fmi2SetBoolean(fmi2Component component, const fmi2ValueReference[], std::size_t, const fmi2Boolean[]) {
  return Serve(component, __func__, [](FmuComponent& instance) {
    instance.logger().Report(fmi2Discard, "error", "%sfmi2SetBoolean: not supported\n");
    return fmi2Error;
  });
}

fmi2Status fmi2GetDirectionalDerivative(fmi2Component component, const fmi2ValueReference unknowns[],
                                        std::size_t unknownCount, const fmi2ValueReference knowns[],
                                        std::size_t knownCount, const fmi2Real knownChanges[],
                                        fmi2Real unknownChanges[]) {
  // A null handle is fatal here, where Serve would answer fmi2Error, so the test has to come
  // before it.
  if (component == nullptr) return fmi2Fatal;
  // Inside the lambda, __func__ would name the lambda's own call operator, so the name is taken
  // outside.
  const char* const function = __func__;
  return Serve(component, function, [&](FmuComponent& instance) {
    const bool missing =
        IsMissing(unknownCount, unknowns, unknownChanges) || IsMissing(knownCount, knowns, knownChanges);
    // Null arrays are refused only where the template provides derivatives. Elsewhere the call
    // goes on, so that the component gives its own answer.
    if (missing && qel::unitTemplate.capabilities.providesDirectionalDerivative) return RefuseNull(instance, function);
    return instance.GetDirectionalDerivative({unknowns, unknownCount}, {knowns, knownCount}, knownChanges,
                                             unknownChanges);
  });
}

fmi2Status fmi2DoStep(fmi2Component component, fmi2Real currentCommunicationPoint, fmi2Real communicationStepSize,
                      fmi2Boolean) {
  return Serve(component, __func__, [&](FmuComponent& instance) {
    // The ignored flag tells whether the master may still return to an earlier state; with
    // fmi2SetFMUstate unsupported, there is none to restore.
    return instance.DoStep(currentCommunicationPoint, communicationStepSize);
  });
}

// A step is over when fmi2DoStep returns, so there is never one to cancel.
fmi2Status fmi2CancelStep(fmi2Component component) { return Accept(component); }

fmi2Status fmi2GetRealStatus(fmi2Component component, fmi2StatusKind kind, fmi2Real* value) {
  return QueryStatus(component, __func__, kind, fmi2LastSuccessfulTime, value, &FmuComponent::lastTime);
}

fmi2Status fmi2GetBooleanStatus(fmi2Component component, fmi2StatusKind kind, fmi2Boolean* value) {
  // The bool is stored as 1 or 0, which are fmi2True and fmi2False.
  return QueryStatus(component, __func__, kind, fmi2Terminated, value, &FmuComponent::finalStepDone);
}

// What neither template offers.

fmi2Status fmi2GetStatus(fmi2Component component, fmi2StatusKind, fmi2Status*) {
  // Status queries pass fmi2Discard, as QueryStatus does for a kind that it does not answer.
  // Nothing is written through the pointer.
  return Unsupported(component, __func__, fmi2Discard);
}

fmi2Status fmi2GetIntegerStatus(fmi2Component component, fmi2StatusKind, fmi2Integer*) {
  return Unsupported(component, __func__, fmi2Discard);
}

fmi2Status fmi2GetStringStatus(fmi2Component component, fmi2StatusKind, fmi2String*) {
  return Unsupported(component, __func__, fmi2Discard);
}

// The state calls use the default, fmi2Warning. They leave the master's state pointers as they
// were, so a warning does not mean that a state was saved.
fmi2Status fmi2GetFMUstate(fmi2Component component, fmi2FMUstate*) { return Unsupported(component, __func__); }

fmi2Status fmi2SetFMUstate(fmi2Component component, fmi2FMUstate) { return Unsupported(component, __func__); }

fmi2Status fmi2FreeFMUstate(fmi2Component component, fmi2FMUstate*) { return Unsupported(component, __func__); }

fmi2Status fmi2SerializedFMUstateSize(fmi2Component component, fmi2FMUstate, std::size_t*) {
  return Unsupported(component, __func__);
}

fmi2Status fmi2SerializeFMUstate(fmi2Component component, fmi2FMUstate, fmi2Byte[], std::size_t) {
  return Unsupported(component, __func__);
}

fmi2Status fmi2DeSerializeFMUstate(fmi2Component component, const fmi2Byte[], std::size_t, fmi2FMUstate*) {
  return Unsupported(component, __func__);
}

fmi2Status fmi2SetRealInputDerivatives(fmi2Component component, const fmi2ValueReference[], std::size_t,
                                       const fmi2Integer[], const fmi2Real[]) {
  // The derivatives do not reach the component, so they cannot shape an input between
  // communication points.
  return Unsupported(component, __func__);
}

fmi2Status fmi2GetRealOutputDerivatives(fmi2Component component, const fmi2ValueReference[], std::size_t,
                                        const fmi2Integer[], fmi2Real[]) {
  return Unsupported(component, __func__);
}
