// How the variable-step solvers tell optional services about their progress: pacing, the performance log and the
// eigenvalue analysis. The analysis attaches its observer when it is switched on, so a unit that never does links none
// of it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "runtime/core/global_system.hpp"

namespace qel {

// The solution at one time, in scratch arrays that the receiver may change. The derivatives of an explicit system are
// left empty.
struct SolutionPoint {
  double time;
  std::span<double> unknowns;
  std::span<double> derivatives;
};

// The solution at any time within the solver's present step. A point is valid until the next is asked for.
class DenseOutput {
 public:
  virtual SolutionPoint At(double time) = 0;

 protected:
  ~DenseOutput() = default;
};

class StepObserver {
 public:
  virtual ~StepObserver() = default;

  // The step routine has returned with the solver at this time, whether or not it succeeded.
  virtual void AfterStepAttempt(GlobalSystem&, double /*time*/) {}
  // The count is that of the run's accepted steps, this one included.
  virtual void AfterAcceptedStep(GlobalSystem&, std::uint64_t /*count*/) {}
  // A new iteration matrix was made for the step that is to end at this time.
  virtual void AfterNewMatrix(GlobalSystem&, DenseOutput&, double /*time*/) {}
  // The solver has given up what it computed from this time on.
  virtual void AfterRollBack(GlobalSystem&, double /*time*/) {}
  // A scheduled linearisation was written for this point.
  virtual void AfterScheduledLinearisation(GlobalSystem&, SolutionPoint) {}
  // The solution is final up to this time: the end of a step, or the restart after a discontinuity.
  virtual void AfterAdvance(GlobalSystem&, DenseOutput&, double /*time*/) {}
  // The solver has returned to its driver.
  virtual void AfterSolverCall(GlobalSystem&) {}
};

// Pacing and the performance log. They belong to the core, which cannot attach an observer, so this one is always
// there; each does nothing until it is switched on.
class RunMonitor final : public StepObserver {
 public:
  void AfterStepAttempt(GlobalSystem& system, double time) override { RealTimeWait(system, time); }

  void AfterAcceptedStep(GlobalSystem& system, std::uint64_t count) override {
    constexpr std::uint64_t stepsPerLogLine = 1000;
    if (count % stepsPerLogLine == 1) PerfLogStepControl(system);
    if (count % stepsPerLogLine == 0) PerfLogDiscontinuities(system);
  }
};

// Kept in a slot of the system. It does not own the observers, which belong in the system's slots too.
class StepObservers {
 public:
  StepObservers() = default;
  StepObservers(const StepObservers&) = delete;
  StepObservers& operator=(const StepObservers&) = delete;

  // Attaching one again changes nothing.
  void Attach(StepObserver& observer) {
    if (std::ranges::find(observers_, &observer) == observers_.end()) observers_.push_back(&observer);
  }

  template <class Event, class... Arguments>
  void Notify(Event event, Arguments&&... arguments) const {
    for (StepObserver* observer : observers_) (observer->*event)(arguments...);
  }

 private:
  RunMonitor monitor_;
  std::vector<StepObserver*> observers_{&monitor_};
};

}  // namespace qel
