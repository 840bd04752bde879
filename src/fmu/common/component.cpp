#include "fmu/common/component.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "fmu/common/logger_bridge.hpp"
#include "platform/ascii.hpp"
#include "runtime/core/paths.hpp"
#include "runtime/model/model_definition.hpp"

namespace qel {
namespace {

// As in "/C:/models".
bool HasSlashBeforeDrive(std::string_view path) {
  return path.size() > 2 && path[0] == '/' && platform::IsLetter(path[1]) && path[2] == ':';
}

// The text after the scheme is taken as it is, without percent-decoding.
std::optional<std::string> ResourceDirectory(const Logger& logger, const char* location) {
  constexpr std::string_view scheme = "file://";
  std::string directory = location ? location : "";
  if (directory.empty()) {
    logger.Warning("%sfmi2InstantiateSlave: fmuResourceLocation is empty");
    return std::nullopt;
  }
  if (directory.starts_with(scheme)) {
    directory.erase(0, scheme.size());
  } else {
    logger.Warning("%sfmi2InstantiateSlave: file protocol is mandatory in fmuResourceLocation (current value is %s)",
                   location);
  }
  if (HasSlashBeforeDrive(directory)) directory.erase(0, 1);
  if (IsDirectory(directory)) return directory;
  logger.Debug("%sfmi2InstantiateSlave: the %s directory does not exist", directory.c_str());
  return std::nullopt;
}

// A relative tolerance is below 1. A wider band would let a step begin anywhere, and the system integrate all the way
// there; this one keeps the start of a step strictly between 0 and twice the time reached.
constexpr double widestBand = 0x1.fffffffffffffp-1;

}  // namespace

FmuComponent::FmuComponent(const Instantiation& instantiation)
    : name_(instantiation.name),
      logger_(instantiation.callbacks, name_.c_str(), UnitDefinition().name, instantiation.loggingOn),
      inputs_(UnitDefinition().inputs.size()),
      outputs_(UnitDefinition().outputs.size()) {}

FmuComponent::~FmuComponent() { WithdrawMessageTarget(logger_); }

std::unique_ptr<FmuComponent> FmuComponent::Instantiate(const Instantiation& instantiation, fmi2Type type,
                                                        const char* resourceLocation) {
  const Logger logger(instantiation.callbacks, instantiation.name, UnitDefinition().name, instantiation.loggingOn);
  if (type != fmi2CoSimulation) {
    logger.Fatal(
        "%sfmi2Instantiate: this model cannot be instantiated as a Model Exchange FMU. Only Co-simulation is allowed.");
    return nullptr;
  }
  if (const char* installation = std::getenv("QEL"); installation == nullptr) {
    logger.Warning(
        "%sfmi2Instantiate: the QEL environment variable is undefined. Simulation could fail if the model requires "
        "datas from the %s Tarnwick distribution",
        unitTemplate.maker);
  } else if (IsNonDirectory(installation)) {
    logger.Warning(
        "%sfmi2Instantiate: the QEL environment variable names '%s', which is not a directory, so no file replaces the "
        "data built into the units",
        installation);
  }

  try {
    const std::optional<std::string> directory = ResourceDirectory(logger, resourceLocation);
    std::unique_ptr<FmuComponent> component = unitTemplate.makeComponent(instantiation);
    if (!component->SetUp(directory)) return nullptr;
    if (directory) {
      logger.Debug("%sfmi2Instantiate: successfully instantiated. Tarnwick working directory set to %s",
                   directory->c_str());
    } else {
      logger.Debug("%sfmi2Instantiate: successfully instantiated");
    }
    return component;
  } catch (const std::exception&) {
    logger.Fatal("%sfmi2Instantiate: cannot allocate %d bytes for the component internal data structure",
                 static_cast<int>(sizeof(FmuComponent)));
    return nullptr;
  }
}

bool FmuComponent::ReportNoSystem() const {
  logger_.Fatal("%sfmi2Instantiate: internal error during Tarnwick system instantiation");
  return false;
}

void FmuComponent::SetupExperiment(std::optional<double> tolerance, double startTime, std::optional<double> stopTime) {
  if (tolerance) settings_.reals[SolverSettings::tolerance] = *tolerance;
  startTime_ = startTime;
  stopTime_ = stopTime.value_or(noStopTime);
}

fmi2Status FmuComponent::ExitInitializationMode() {
  const bool fixedStep = settings_.HasRunType(RunType::fixedStep);
  const Start outcome = StartRun();
  if (outcome == Start::solverRefused) {
    return fixedStep ? logger_.Error("%sfmi2ExitInitializationMode: error during fixed step solver setup") : fmi2Error;
  }
  lastTime_ = outcome == Start::done ? RunStart() : startTime_;
  if (outcome == Start::failed) return logger_.Fatal("%sfmi2ExitInitializationMode failed");
  logger_.Debug("%sfmi2ExitInitializationMode called with tStart=%f s. %s-step solver initialized", startTime_,
                fixedStep ? "Fixed" : "Variable");
  return fmi2OK;
}

double FmuComponent::TimeTolerance() const { return std::min(settings_[SolverSettings::tolerance], widestBand); }

bool FmuComponent::IsAt(double time, double reached) const {
  return std::abs(time - reached) <= std::abs(reached) * TimeTolerance();
}

fmi2Status FmuComponent::DoStep(double time, double stepSize) {
  constexpr const char* failedAt = "%sfmi2DoStep failed at %f";
  const auto refuse = [this](const char* format, auto... arguments) {
    return logger_.Report(fmi2Error, "stepping", format, arguments...);
  };

  if (!std::isfinite(time) || !std::isfinite(stepSize)) return refuse(failedAt, time);
  if (!IsAt(time, lastTime_)) {
    return refuse(
        "%sfmi2DoStep: Current communication point (%f) does not match last evaluation time (%f) within tolerance %f. "
        "Time rollback is not allowed",
        time, lastTime_, TimeTolerance());
  }
  if (time > stopTime_) {
    return refuse("%sfmi2DoStep: Evaluate at %f, beyond the prescribed final time (%f) is not allowed\n", time,
                  stopTime_);
  }

  const bool shortened = time + stepSize > stopTime_;
  const double end = shortened ? stopTime_ : time + stepSize;
  if (!CanStep(time, end)) return refuse(failedAt, time);
  if (shortened) {
    logger_.Report(fmi2Warning, "stepping",
                   "%sfmi2DoStep: Going beyond the final time (%f) is not allowed. Step size reduced to %f\n",
                   stopTime_, stopTime_ - time);
    finalStepDone_ = true;
  }

  const Step outcome = StepTo(end);
  if (outcome == Step::failed) return refuse(failedAt, time);
  if (outcome == Step::fatal) return logger_.Fatal(failedAt, time);
  lastTime_ = end;
  logger_.Debug("%sfmi2DoStep called at %f with step size %f", time, stepSize);
  return shortened ? fmi2Discard : fmi2OK;
}

fmi2Status FmuComponent::GetDirectionalDerivative(References, References, const double*, double*) {
  return NotSupported(logger_, "fmi2GetDirectionalDerivative");
}

fmi2Status NotSupported(const Logger& logger, const char* function, fmi2Status status) {
  return logger.Report(status, "warning", "%s%s: not supported", function);
}

}  // namespace qel
