#include "runtime/core/integration_settings.hpp"

#include <algorithm>
#include <cmath>

#include "runtime/core/at_end.hpp"
#include "runtime/core/exit.hpp"
#include "runtime/core/global_system.hpp"
#include "runtime/core/messages.hpp"
#include "runtime/core/numbers.hpp"

namespace qel {
namespace {

bool IsNamed(ErrorTestType type) { return type >= ErrorTestType::mixed && type <= ErrorTestType::absolute; }

// An end that is too far off to be walked back interval by interval, moved to within two of the time. It keeps its
// phase, unless one interval is lost in its rounding.
double WithinWalkingDistance(double time, double end, double interval) {
  constexpr double mostIntervals = 1e6;
  if (end - interval == end) return time + interval;
  return end - time > mostIntervals * interval ? time + interval + std::fmod(end - time, interval) : end;
}

}  // namespace

void IntegrationSettings::SetCommunicationInterval(double interval) {
  communicationInterval_ = (10 * getmacheps() + 1) * interval;
  alignmentPending_ = true;
}

double IntegrationSettings::CheckCommunicationInterval(double time, double& stepEnd, double margin) {
  const double interval = communicationInterval_;
  if (!(interval > 0)) {
    MessageFprintf(stderr, "\nIllegal communication interval detected (%g).\n", interval);
    MessageFprintf(stderr, "Value should be positive.\n");
    SystemExit(1);
  }
  if (alignmentPending_ && stepEnd - time > interval) {
    stepEnd = WithinWalkingDistance(time, stepEnd, interval);
    while (interval + margin < stepEnd - time && stepEnd - interval < stepEnd) stepEnd -= interval;
    alignmentPending_ = false;
  }
  return interval;
}

void IntegrationSettings::AdoptToleranceIfUnset(const SimOptions& options) {
  if (tolerance_ != 0) return;
  tolerance_ = options.tolerance;
  errorTestType_ = options.errorTestType;
}

std::optional<TolerancePair> IntegrationSettings::GetDefaultTolerancePair(const SimOptions& options,
                                                                          ErrorTestType type) {
  AdoptToleranceIfUnset(options);
  if (!IsNamed(type)) return std::nullopt;
  return ToleranceFor(type, tolerance_);
}

std::optional<TolerancePair> IntegrationSettings::GetDefaultTolerancePair(const SimOptions& options) {
  AdoptToleranceIfUnset(options);
  return GetDefaultTolerancePair(options, errorTestType_);
}

void IntegrationSettings::GetStateTolerances(const SimOptions& options, std::span<double> absolute,
                                             std::span<double> relative) {
  const std::optional<TolerancePair> usual = GetDefaultTolerancePair(options);
  for (std::size_t i = 0; i < absolute.size(); ++i) {
    const bool hasOwn =
        i < stateTolerances_.size() && std::max(stateTolerances_[i].absolute, stateTolerances_[i].relative) > 0;
    if (const auto pair = hasOwn ? stateTolerances_[i] : usual) {
      absolute[i] = pair->absolute;
      relative[i] = pair->relative;
    }
  }
}

void IntegrationSettings::GetTolerancesAndMaxStep(SimOptions& options) {
  if (const auto pair = GetDefaultTolerancePair(options)) {
    options.absTolerance = pair->absolute;
    options.relTolerance = pair->relative;
  }
  options.maxStep = ClipToMaxStep(options.maxStep);
}

void IntegrationSettings::setintol(double tolerance, ErrorTestType type) {
  if (!(tolerance > 0)) {
    MessageFprintf(stderr, "Invalid value for error tolerance in setintol\n");
  } else if (!IsNamed(type)) {
    MessageFprintf(stderr, "Invalid value error test in setintol\n");
  } else {
    tolerance_ = tolerance;
    errorTestType_ = type;
  }
}

int IntegrationSettings::setmaxstep(double step) {
  if (!(step > 0)) {
    MessageFprintf(stderr, "Invalid value for maximum time step in setmaxstep\n");
    return -1;
  }
  const bool lower = step < maxStep_;
  if (lower) maxStep_ = step;
  return lower ? 1 : 0;
}

void IntegrationSettings::ResetToleranceAndMaxStep() {
  const IntegrationSettings initial;
  tolerance_ = initial.tolerance_;
  maxStep_ = initial.maxStep_;
}

void IntegrationSettings::SetInitialTimeStep(double step) {
  MessagePrintf("Setting time stepping initial value to %g...\n", step);
  initialStep_ = step;
}

void IntegrationSettings::SetRunParameters(const RunParameters& parameters) {
  runParameters_ = parameters;
  tolerance_ = parameters.tolerance;
  errorTestType_ = parameters.errorTestType;
  maxStep_ = parameters.maxStep;
  SetCommunicationInterval(parameters.printInterval);
  if (parameters.startTime < parameters.finalTime) {
    startTime_ = parameters.startTime;
    finalTime_ = parameters.finalTime;
  }
}

RunParameters IntegrationSettings::runParameters() const {
  RunParameters parameters = runParameters_;
  parameters.tolerance = tolerance_;
  parameters.errorTestType = errorTestType_;
  parameters.maxStep = maxStep_;
  return parameters;
}

void SetStateErrorTestMode(GlobalSystem& system, const double* state, ErrorTestType mode) {
  const std::optional<int> index = StateIndexOfPointer(system, state);
  if (!index) {
    MessageFprintf(stderr, "Unable to locate given variable in state array\n");
    MessageFprintf(stderr, "while trying to enforce error test mode.\n");
    SystemExit(1);
  }
  IntegrationSettings& settings = system.context.settings;
  const std::optional<TolerancePair> pair = settings.GetDefaultTolerancePair(system.options, mode);
  if (!pair) {
    MessageFprintf(stderr, "Trying to enforce invalid mode for error test and var. rank %d.\n", *index);
    MessageFprintf(stderr, "Valid values are 0:mixed, 1:relative, 2:absolute.\n");
    SystemExit(1);
  }
  std::vector<TolerancePair>& tolerances = settings.stateTolerances_;
  if (tolerances.empty()) InstallAtEnd(system, [&tolerances](int) { tolerances.clear(); });
  tolerances.resize(system.states.size());
  tolerances[*index] = *pair;
}

}  // namespace qel
