// The times, tolerances and step limits that the solvers work to. They start from the run's options, and a component
// may tighten them while the model runs.
#pragma once

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "runtime/core/sim_options.hpp"

namespace qel {

struct GlobalSystem;

// The parameters of a variable-step run, which a slave process may take over from its master.
struct RunParameters {
  ErrorTestType errorTestType = ErrorTestType::mixed;
  double tolerance = 0;
  int restartOutput = 0;
  int statistics = 0;
  int stepLimit = 0;
  int runType = 0;
  int kind = 0;
  double printInterval = 0;
  double startTime = 0;  // both times are ignored unless the start is before the end
  double finalTime = 0;
  double maxStep = 1e30;
};

class IntegrationSettings {
 public:
  void SetStartTime(double time) { startTime_ = time; }
  double GetStartTime() const { return startTime_; }
  void SetFinalTime(double time) { finalTime_ = time; }
  double GetFinalTime() const { return finalTime_; }

  // The interval is kept a few roundings longer than given, so that its multiples do not fall short of a step's end.
  void SetCommunicationInterval(double interval);
  double GetCommunicationInterval() const { return communicationInterval_; }

  // Gives the interval, which must be positive. Once after each new interval, it also brings a step end that is
  // further off to within one interval and the margin of the time.
  double CheckCommunicationInterval(double time, double& stepEnd, double margin);

  // The pair that an error test of this type makes of the run's tolerance; nothing for an unnamed type.
  std::optional<TolerancePair> GetDefaultTolerancePair(const SimOptions& options, ErrorTestType type);

  // The tolerances of each unknown: its own, or else the default pair.
  void GetStateTolerances(const SimOptions& options, std::span<double> absolute, std::span<double> relative);

  // Writes the default pair into the options and lowers their maximum step to the limit.
  void GetTolerancesAndMaxStep(SimOptions& options);
  double ClipToMaxStep(double step) const { return maxStep_ < step ? maxStep_ : step; }

  // Each reports an illegal value and ignores it. setmaxstep only lowers the limit: 1 if it did, 0 if it did not, and
  // -1 for a step that is not positive.
  void setintol(double tolerance, ErrorTestType type);
  int setmaxstep(double step);

  // Forgets the tolerance and the step limit, so that a new run takes its own.
  void ResetToleranceAndMaxStep();

  // 0 lets the solver choose.
  void SetInitialTimeStep(double step);
  double GetInitialTimeStep() const { return initialStep_; }

  void SetMaxConsecutiveRestarts(int count) { maxConsecutiveRestarts_ = count; }
  int GetMaxConsecutiveRestarts() const { return maxConsecutiveRestarts_; }

  void SetRunParameters(const RunParameters& parameters);
  // What SetRunParameters was given, with the tolerance, error test and step limit as they are now.
  RunParameters runParameters() const;

  bool IsFirstQuery() { return std::exchange(firstQuery_, false); }

 private:
  friend void SetStateErrorTestMode(GlobalSystem& system, const double* state, ErrorTestType mode);

  std::optional<TolerancePair> GetDefaultTolerancePair(const SimOptions& options);
  void AdoptToleranceIfUnset(const SimOptions& options);

  double startTime_ = 0;
  double finalTime_ = 100;
  double communicationInterval_ = 0;
  bool alignmentPending_ = false;
  double tolerance_ = 0;  // 0: that of the options, with their error test
  ErrorTestType errorTestType_ = ErrorTestType::mixed;
  double maxStep_ = 1e30;
  double initialStep_ = 0;
  int maxConsecutiveRestarts_ = 20;
  std::vector<TolerancePair> stateTolerances_;
  RunParameters runParameters_;
  bool firstQuery_ = true;
};

// Gives one state an error test of its own until the end of the run.
void SetStateErrorTestMode(GlobalSystem& system, const double* state, ErrorTestType mode);

}  // namespace qel
