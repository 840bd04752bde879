// What a DAE solver does about all that fell inside the step just accepted: a discontinuity, samples that components
// asked for, and linearisations.
#pragma once

#include <optional>

#include "runtime/solvers/analysis/la_specification.hpp"
#include "runtime/solvers/dae/bdf_corrector.hpp"
#include "runtime/solvers/events.hpp"
#include "runtime/solvers/step_observer.hpp"

namespace qel {

// A solver keeps this through its restarts, to notice a model that chatters.
struct RestartRecord {
  std::int64_t stepsSinceDiscontinuity = 0;
  int consecutiveRestarts = 0;
};

class BdfEvents : DenseOutput {
 public:
  struct Rules {
    int restartLimit;
    bool smoothChangeHidesTimedEvent = false;  // one that comes first ends the step unlocated
    bool periodicAnalysis = false;             // the step observers are told how far the solution is final
  };

  // For the accepted step from that time on. Gives the first time beyond a discontinuity, with y and y' there and the
  // left side filled in; or nothing, with y and y' at the end of the step. Where outputs have to be written before a
  // sample is taken, the print time moves on past them.
  std::optional<double> FinishStep(double stepStart, RestartRecord& restarts, double& printTime, const LeftSide& left);

 protected:
  BdfEvents(BdfState& state, const Rules& rules);
  ~BdfEvents() = default;

  void Interpolate(double t);

  BdfState& state;

 private:
  // The residual at y and y', into delta, with the recording flag. Gives what the model reports.
  virtual CallFlag Record(double t) = 0;
  // A discontinuity is about to be looked for in the step.
  virtual void BeforeSearch(double /*stepStart*/) {}

  SolutionPoint At(double time) override;
  void CheckStepEnd(RestartRecord& restarts);
  EventBracket Locate(double stepStart);
  void ServeUntil(double stepStart, double limit, double& printTime);
  void HandleStepEndEvents(double limit, double& printTime);
  void WriteDueLinearisations(double limit);

  Rules rules_;
  const StepObservers& observers_;
  const LASpecification& schedule_;
  bool moved_ = false;  // y and y' are no longer those that the corrector found
};

}  // namespace qel
