/*
 * Drives one instance of a unit through the function table of its library. Signals and most
 * methods go through Call, which notes the length of the log, makes the call and, on any status
 * but fmi2OK, has Fail throw the messages logged since. A run goes from the constructor through
 * initialisation mode to steps, then Terminate and Free. Two members follow it: time_ moves only
 * after the unit has accepted a call, and running_ tells the destructor whether there is a run to
 * terminate.
 */
#include "host/instance.hpp"

#include <cmath>
#include <cstdarg>
#include <limits>
#include <utility>

#include "platform/c_locale.hpp"

namespace host {

double Signal::Get() const {
  if (variable_.type == Type::integer) {
    int value = 0;
    instance_->Call(&Fmi::GetInteger, &variable_.reference, 1, &value);
    return value;
  }
  double value = 0;
  instance_->Call(&Fmi::GetReal, &variable_.reference, 1, &value);
  return value;
}

void Signal::Set(double value) const {
  if (variable_.type != Type::integer) return instance_->Call(&Fmi::SetReal, &variable_.reference, 1, &value);
  // 2.5 is refused because truncation changes it, NaN because it equals nothing, and infinity by
  // the range. The cast below would be undefined for a value outside int.
  if (value != std::trunc(value) || std::abs(value) > std::numeric_limits<int>::max()) {
    throw Error(platform::Format("an Integer variable of %s cannot hold %g", instance_->unit().name().c_str(), value));
  }
  const int whole = static_cast<int>(value);
  instance_->Call(&Fmi::SetInteger, &variable_.reference, 1, &whole);
}

std::string Signal::GetText() const {
  fmi2String text = nullptr;
  instance_->Call(&Fmi::GetString, &variable_.reference, 1, &text);
  if (!text) throw Error(instance_->unit().name() + " answered with a null text");
  // The characters belong to the unit and may go with its next call, so they are copied here.
  return text;
}

void Signal::SetText(const std::string& text) const {
  const fmi2String characters = text.c_str();
  instance_->Call(&Fmi::SetString, &variable_.reference, 1, &characters);
}

// The wire is kept by the input's instance and points to both, so the output's instance must still
// exist whenever the input's one steps.
void Connect(Signal output, Signal input) { input.instance_->wires_.push_back({output, input}); }

// The unit may use callbacks_ and the pointer to this object until it is freed, so both must stay
// where they are. fmi_ refers into what unit_ shares, so unit_ has to be declared before it.
Instance::Instance(Unit unit, const InstanceOptions& options)
    : unit_(std::move(unit)),
      fmi_(unit_.fmi()),
      name_(options.name.empty() ? unit_.name() : options.name),
      callbacks_{Log, options.allocateMemory, options.freeMemory, nullptr, this} {
  if (!fmi_.Instantiate) throw Error(unit_.library().path().string() + " is no FMI 2.0 library");
  const std::string guid = unit_.description().Attribute("guid");
  const std::string resources =
      options.resourceLocation.value_or("file://" + (unit_.directory() / "resources").string());
  component_ = fmi_.Instantiate(name_.c_str(), options.type, guid.c_str(), resources.c_str(), &callbacks_, fmi2False,
                                options.logging);
  // Instantiation returns no status, so that of the last logged message stands in for it.
  if (!component_) Fail(log_.empty() ? fmi2Error : log_.back().status, 0);
}

// Terminate is called directly and its status dropped, since a destructor must not throw. The
// library is still loaded here, as unit_ is destroyed after this body.
Instance::~Instance() {
  if (running_) fmi_.Terminate(component_);
  Free();
}

void Instance::Initialize(const Experiment& experiment) {
  EnterInitializationMode(experiment);
  ExitInitializationMode();
}

void Instance::EnterInitializationMode(const Experiment& experiment) {
  // The names bind by position, so they must keep the order of the fields in Experiment.
  const auto& [startTime, stopTime, tolerance] = experiment;
  Call(&Fmi::SetupExperiment, tolerance.has_value(), tolerance.value_or(0), startTime, stopTime.has_value(),
       stopTime.value_or(0));
  Call(&Fmi::EnterInitializationMode);
  time_ = startTime;
}

void Instance::ExitInitializationMode() {
  Call(&Fmi::ExitInitializationMode);
  running_ = true;
}

// The flag is cleared first so that the destructor does not repeat a Terminate that the unit
// refused.
void Instance::Terminate() {
  running_ = false;
  Call(&Fmi::Terminate);
}

void Instance::Reset() {
  Call(&Fmi::Reset);
  running_ = false;
}

void Instance::Free() {
  // The destructor calls this too; the exchange below leaves a null, so a second call frees
  // nothing.
  running_ = false;
  if (component_) fmi_.FreeInstance(std::exchange(component_, nullptr));
}

double Instance::PartialDerivative(Signal unknown, Signal known) {
  const fmi2ValueReference row = unknown.reference(), column = known.reference();
  // With a single known and a seed of 1, the directional derivative is the partial derivative
  // itself.
  const double seed = 1;
  double derivative = 0;
  Call(&Fmi::GetDirectionalDerivative, &row, 1, &column, 1, &seed, &derivative);
  return derivative;
}

// Inputs take what the outputs hold now, so the order in which instances are stepped matters. If a
// controller has just stepped from 0 to 1e-5, a plant wired to it starts its own step from 0 with
// the controller's value at 1e-5.
void Instance::Step(double stepSize) {
  for (const auto& [output, input] : wires_) input.Set(output.Get());
  Call(&Fmi::DoStep, time_, stepSize, fmi2True);
  time_ += stepSize;
}

void Instance::SetTime(double time) {
  Call(&Fmi::SetTime, time);
  time_ = time;
}

void Instance::SetContinuousStates(std::span<const double> states) {
  Call(&Fmi::SetContinuousStates, states.data(), states.size());
}

void Instance::GetContinuousStates(std::span<double> states) {
  Call(&Fmi::GetContinuousStates, states.data(), states.size());
}

void Instance::GetDerivatives(std::span<double> derivatives) {
  Call(&Fmi::GetDerivatives, derivatives.data(), derivatives.size());
}

void Instance::GetEventIndicators(std::span<double> indicators) {
  Call(&Fmi::GetEventIndicators, indicators.data(), indicators.size());
}

Instance::StepOutcome Instance::CompletedIntegratorStep() {
  fmi2Boolean event = fmi2False, terminate = fmi2False;
  Call(&Fmi::CompletedIntegratorStep, fmi2True, &event, &terminate);
  return {.enterEventMode = event != fmi2False, .terminateSimulation = terminate != fmi2False};
}

void Instance::EnterEventMode() { Call(&Fmi::EnterEventMode); }

fmi2EventInfo Instance::NewDiscreteStates() {
  fmi2EventInfo info{};
  Call(&Fmi::NewDiscreteStates, &info);
  return info;
}

void Instance::EnterContinuousTimeMode() { Call(&Fmi::EnterContinuousTimeMode); }

// The unit calls this through a plain function pointer, so it is static and finds its object
// through the environment pointer set in callbacks_.
void Instance::Log(fmi2ComponentEnvironment instance, fmi2String, fmi2Status status, fmi2String category,
                   fmi2String format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string text = platform::FormatV(format, arguments);
  va_end(arguments);
  static_cast<Instance*>(instance)->log_.push_back({status, category ? category : "", std::move(text)});
}

std::string Instance::LogTextFrom(std::size_t firstMessage) const {
  std::string text;
  for (const Message& message : std::span(log_).subspan(firstMessage)) {
    text += message.text;
    if (!text.ends_with('\n')) text += '\n';
  }
  return text;
}

void Instance::Fail(fmi2Status status, std::size_t firstMessage) {
  // Indexed by the status, so the names must keep the order of the enumeration.
  constexpr const char* names[] = {"fmi2OK", "fmi2Warning", "fmi2Discard", "fmi2Error", "fmi2Fatal", "fmi2Pending"};
  const char* answer = status >= fmi2OK && status <= fmi2Pending ? names[status] : "an unknown status";
  // After these two, the standard leaves the master nothing but to free the instance.
  if (status == fmi2Error || status == fmi2Fatal) running_ = false;
  throw Error(platform::Format("%s answered %s at t = %g:\n", name_.c_str(), answer, time_) + LogTextFrom(firstMessage),
              status);
}

}  // namespace host
