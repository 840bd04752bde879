// The record behind an fmi2Component, with all that the two templates do alike: the experiment, the time tests of a
// step and the decoding of value references. Each template derives from it and supplies the system beneath.
#pragma once

#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fmi/model_description.hpp"
#include "fmu/common/logger.hpp"
#include "fmu/common/solver_settings.hpp"
#include "fmu/common/value_reference.hpp"
#include "runtime/core/context.hpp"

namespace qel {

using References = std::span<const fmi2ValueReference>;

// What the master gave to fmi2Instantiate.
struct Instantiation {
  const char* name;
  const fmi2CallbackFunctions& callbacks;
  bool loggingOn;
};

class FmuComponent {
 public:
  explicit FmuComponent(const Instantiation& instantiation);
  virtual ~FmuComponent();

  // Null after the reason has been logged.
  static std::unique_ptr<FmuComponent> Instantiate(const Instantiation& instantiation, fmi2Type type,
                                                   const char* resourceLocation);

  Logger& logger() { return logger_; }
  double lastTime() const { return lastTime_; }
  bool finalStepDone() const { return finalStepDone_; }

  void SetupExperiment(std::optional<double> tolerance, double startTime, std::optional<double> stopTime);
  fmi2Status ExitInitializationMode();
  fmi2Status DoStep(double time, double stepSize);
  virtual fmi2Status Terminate() = 0;

  // Value is fmi2Real, fmi2Integer or fmi2String. The first refused reference ends the call; what came before it
  // stays done. The texts that Get returns last until it is next asked for texts.
  template <class Value>
  fmi2Status Get(References references, Value* values);
  template <class Value>
  fmi2Status Set(References references, const Value* values);

  virtual fmi2Status GetDirectionalDerivative(References unknowns, References knowns, const double* knownChanges,
                                              double* unknownChanges);

 protected:
  enum class Start { done, solverRefused, failed };
  enum class Step { done, failed, fatal };
  enum class Access { done, wrongClass, wrongIndex, notChanged };

  static constexpr double noStopTime = std::numeric_limits<double>::max();

  // Whether a time is the communication point reached, within the relative tolerance of the time checks.
  bool IsAt(double time, double reached) const;

  // Each logs its failure, and gives what its caller is to return.
  bool ReportNoSystem() const;
  fmi2Status Refuse(const char* function, ValueReference reference, Access why) const;

  const std::string name_;
  Logger logger_;
  std::vector<double> inputs_;
  std::vector<double> outputs_;
  SolverSettings settings_;
  double startTime_ = 0;
  double stopTime_ = noStopTime;

 private:
  // The back end. Text passes in Latin-1, and no fatal exit leaves any of these.

  // Readies the system, with its files in the directory if there is one, and fills the settings. Logs any failure.
  virtual bool SetUp(const std::optional<std::string>& directory) = 0;
  virtual Start StartRun() = 0;
  // The communication point at which a run that has started stands: the start time, unless it continues an earlier
  // one.
  virtual double RunStart() const { return startTime_; }
  // Whether the step can be tried at all; if not, it is refused with nothing changed. The end is that of a step
  // shortened to the stop time.
  virtual bool CanStep(double start, double end) const = 0;
  virtual Step StepTo(double end) = 0;

  // The variables, the states or their derivatives; nothing for a class that the template does not serve.
  virtual std::optional<std::span<const double>> Values(ValueReferenceClass valueClass) const = 0;

  virtual bool GetParameter(int index, double& value) = 0;
  virtual bool GetParameter(int index, int& value) = 0;
  virtual bool GetParameter(int index, const char*& value) = 0;
  virtual bool SetParameter(int index, double value) = 0;
  virtual bool SetParameter(int index, int value) = 0;
  virtual bool SetParameter(int index, std::string_view value) = 0;

  // The setters are given only indices of these two lists.
  virtual std::span<const double> RealGlobalParameters() const = 0;
  virtual std::span<const std::string> TextGlobalParameters() const = 0;
  virtual bool SetGlobalParameter(int index, double value) = 0;
  virtual bool SetGlobalParameter(int index, std::string_view value) = 0;

  // That of the settings, within the widest band that the time checks allow.
  double TimeTolerance() const;

  // Value access, one reference at a time.

  template <class Value, class Accessor>
  fmi2Status ForEachValue(const char* function, References references, Value* values, Accessor access);
  Access Read(ValueReference reference, fmi2Real& value);
  Access Read(ValueReference reference, fmi2Integer& value);
  Access Read(ValueReference reference, fmi2String& value);
  template <class Number>
  Access Write(ValueReference reference, Number value);
  Access Write(ValueReference reference, fmi2String value);

  double lastTime_ = 0;  // the last communication point reached
  bool finalStepDone_ = false;
  std::vector<std::string> stringResults_;
};

// What else tells the templates apart.
struct Template {
  Revision revision;
  const char* maker;
  fmi::Capabilities capabilities;  // states and their derivatives are shown only beside directional derivatives
  std::unique_ptr<FmuComponent> (*makeComponent)(const Instantiation& instantiation);
};

template <class Derived>
std::unique_ptr<FmuComponent> MakeComponent(const Instantiation& instantiation) {
  return std::make_unique<Derived>(instantiation);
}

// A unit is linked from one template, which defines this, and one model.
extern const Template unitTemplate;

fmi2Status NotSupported(const Logger& logger, const char* function, fmi2Status status = fmi2Warning);

}  // namespace qel
