// A system whose equations are a function given by the test, evaluated under the protocol that the solvers rely on.
#pragma once

#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "runtime/core/results_file.hpp"
#include "runtime/solvers/ode/integrate.hpp"
#include "tests/runtime/core/runtime_fixture.hpp"
#include "tests/support/scratch.hpp"

namespace qel {

// What the function is handed. It writes dy, and may move y in a free evaluation.
struct Point {
  GlobalSystem& system;
  DiscontinuityState& events;
  double t;
  std::span<double> y;
  std::span<double> dy;
};

using RightSide = std::function<void(const Point&)>;

// One evaluation of a model that consists of this component.
inline void EvaluateUnderProtocol(GlobalSystem& system, double time, std::span<const double> unknowns, CallFlag& flag,
                                  const std::function<void()>& component) {
  DiscontinuityState& events = system.discontinuity;
  events.TakePanicStepRequest();
  if (flag == CallFlag::recording) events.messages.SetDisconMessageTime(time);
  events.SetDisconTime(time);
  DiscontinuityState::EvaluationFlags flags{flag};
  const auto block = [&](const char* name, auto call) {
    events.SetDisconModeAndStatus(flag);
    call();
    flags.block = events.GetDisconStatus();
    if (flag != CallFlag::perturbation) events.CheckSubmodelDisconFlag(flags, name, 1);
  };
  block("_Cosimulation", [&] { events.CheckStepEndDiscon(system.targetTime, false); });
  std::ranges::copy(unknowns, system.variables.begin());
  block("TEST", component);
  flag = flags.merged;
  system.statistics.CountFunctionEvaluation(system);
  system.firstEvaluation = false;
}

struct RecordingRuntime : TestRuntime {
  using TestRuntime::TestRuntime;

  // Has the run store its results in the directory.
  void StoreResults(const test::ScratchDirectory& directory) {
    SetRunFileNames(system.runFiles, directory.Path("run"));
    system.options.noResults = false;
    double start = 0;
    OpenResultsFile(system, start);
  }

  // The time of each record, where all variables are saved.
  std::vector<double> RecordedTimes() const {
    const std::string bytes = test::ReadFile(GetResultsFileName(system.runFiles));
    std::vector<double> times;
    for (std::size_t at = 8; at < bytes.size(); at += 8 * (1 + system.variables.size())) {
      bytes.copy(reinterpret_cast<char*>(&times.emplace_back()), 8, at);
    }
    return times;
  }
};

// The first variables are copies of the states.
class Problem : public RecordingRuntime, public Equations {
 public:
  Problem(const std::vector<double>& start, RightSide rightSide, int furtherVariables = 0)
      : RecordingRuntime({.explicitStates = static_cast<int>(start.size()),
                          .variables = static_cast<int>(start.size()) + furtherVariables}),
        rightSide_(std::move(rightSide)) {
    std::ranges::copy(start, system.states.begin());
    system.equations = this;
    system.options = {.finalTime = 1e30,
                      .printInterval = 1,
                      .maxStep = 1e30,
                      .tolerance = 1e-7,
                      .restartMessage = quietRestarts,
                      .noResults = true};
    system.inputsChanged = true;
  }

  void Start(double t = 0) {
    context.settings.SetFinalTime(system.options.finalTime);
    Integrate(system, t);
    system.time = t;
  }

  // One communication step, as the FMI layer makes it.
  bool StepTo(double end) {
    context.settings.SetFinalTime(end);
    system.targetTime = end;
    return IntegrateStep(system, std::exchange(system.time, end), end);
  }

  bool Run(double end) {
    Start();
    return StepTo(end);
  }

  void ModelCalc(GlobalSystem&, std::span<double> derivatives, std::span<double> states, double time,
                 CallFlag& flag) override {
    EvaluateUnderProtocol(system, time, states, flag, [&] {
      rightSide_({system, system.discontinuity, time, states, derivatives});
    });
  }

  void ModelPartialCalc(GlobalSystem&, std::span<double> derivatives, std::span<double> states, double time,
                        int changedState) override {
    partialColumns.push_back(changedState);
    rightSide_({system, system.discontinuity, time, states, derivatives});
  }

  std::vector<int> partialColumns;

 private:
  RightSide rightSide_;
};

inline void Decay(const Point& p) { p.dy[0] = -p.y[0]; }

}  // namespace qel
