// One instance of a unit, driven by the names of its variables:
//
//   host::Instance controller(host::Unit("Wendrix.fmu")), plant(host::Unit("Tamrelo.fmu"));
//   Connect(controller["OUTPUT"], plant["torque_input"]);
//   controller["REFERENCE"].Set(1);
//   controller.Initialize();
//   plant.Initialize();
//   while (plant.time() < 1) {
//     controller.Step(1e-5);
//     plant.Step(1e-5);
//   }
//   std::printf("%g N\n", plant["F_OUT"].Get());
//
// Any answer but fmi2OK throws Error with the unit's message; a warning too, as some units refuse calls with one.
// Getting, setting and stepping allocate nothing.
#pragma once

#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/unit.hpp"

namespace host {

class Instance;

// A variable of one instance. Keeping it saves looking the name up again.
class Signal {
 public:
  Signal(Instance& instance, Variable variable) : instance_(&instance), variable_(variable) {}

  // For Real and Integer variables.
  double Get() const;
  void Set(double value) const;

  std::string GetText() const;
  void SetText(const std::string& text) const;

  fmi2ValueReference reference() const { return variable_.reference; }

  // From now on the input takes the output's value just before each Step of its own instance.
  friend void Connect(Signal output, Signal input);

 private:
  Instance* instance_;
  Variable variable_;
};

// One call of the logger, formatted. A "#" is left doubled, as the unit sent it.
struct Message {
  fmi2Status status;
  std::string category;
  std::string text;
};

struct InstanceOptions {
  std::string name;  // the unit's when empty
  fmi2Type type = fmi2CoSimulation;
  bool logging = false;
  std::optional<std::string> resourceLocation;  // by default the archive's resources
  fmi2CallbackAllocateMemory allocateMemory = std::calloc;
  fmi2CallbackFreeMemory freeMemory = std::free;
};

struct Experiment {
  double startTime = 0;
  std::optional<double> stopTime;
  std::optional<double> tolerance;
};

class Instance {
 public:
  explicit Instance(Unit unit, const InstanceOptions& options = {});
  ~Instance();  // terminates a run that is still going
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  Signal operator[](std::string_view variableName) { return {*this, unit_.Find(variableName)}; }
  Signal Real(fmi2ValueReference reference) { return {*this, {reference, Type::real}}; }
  Signal Integer(fmi2ValueReference reference) { return {*this, {reference, Type::integer}}; }
  Signal String(fmi2ValueReference reference) { return {*this, {reference, Type::string}}; }

  double time() const { return time_; }

  // Initialize is the other two in turn; call them yourself to work in initialisation mode.
  void Initialize(const Experiment& experiment = {});
  void EnterInitializationMode(const Experiment& experiment = {});
  void ExitInitializationMode();
  void Terminate();
  void Reset();
  void Free();  // without terminating; only the log is left

  // The partial derivative of an output or a state's derivative by an input or a state.
  double PartialDerivative(Signal unknown, Signal known);

  // Co-Simulation.
  void Step(double stepSize);

  // Model Exchange.
  struct StepOutcome {
    bool enterEventMode;
    bool terminateSimulation;
  };
  void SetTime(double time);
  void SetContinuousStates(std::span<const double> states);
  void GetContinuousStates(std::span<double> states);
  void GetDerivatives(std::span<double> derivatives);
  void GetEventIndicators(std::span<double> indicators);
  StepOutcome CompletedIntegratorStep();
  void EnterEventMode();
  fmi2EventInfo NewDiscreteStates();
  void EnterContinuousTimeMode();

  // Everything that the unit has logged for this instance.
  const std::vector<Message>& log() const { return log_; }
  std::string LogText() const { return LogTextFrom(0); }
  void ClearLog() { log_.clear(); }

  // Any function, with any arguments after the component, and its status as it is:
  //   instance.Try(&host::Fmi::DoStep, 0.0, -1.0, fmi2True)
  template <class... Parameters>
  fmi2Status Try(fmi2Status (*Fmi::*function)(fmi2Component, Parameters...),
                 std::type_identity_t<Parameters>... arguments) {
    if (!(fmi_.*function)) throw Error(name_ + " does not offer that interface");
    return (fmi_.*function)(component_, arguments...);
  }

  // The same, throwing unless the status is fmi2OK.
  template <class... Parameters>
  void Call(fmi2Status (*Fmi::*function)(fmi2Component, Parameters...), std::type_identity_t<Parameters>... arguments) {
    const std::size_t firstMessage = log_.size();
    if (const fmi2Status status = Try(function, arguments...); status != fmi2OK) Fail(status, firstMessage);
  }

  const Unit& unit() const { return unit_; }
  fmi2Component component() const { return component_; }

 private:
  struct Wire {
    Signal output;
    Signal input;
  };

  friend void Connect(Signal output, Signal input);

  [[gnu::format(printf, 5, 6)]] static void Log(fmi2ComponentEnvironment instance, fmi2String instanceName,
                                                fmi2Status status, fmi2String category, fmi2String format, ...);
  std::string LogTextFrom(std::size_t firstMessage) const;
  [[noreturn]] void Fail(fmi2Status status, std::size_t firstMessage);

  Unit unit_;
  const Fmi& fmi_;
  std::string name_;
  fmi2CallbackFunctions callbacks_;
  std::vector<Message> log_;
  std::vector<Wire> wires_;
  fmi2Component component_ = nullptr;
  double time_ = 0;
  bool running_ = false;
};

}  // namespace host
