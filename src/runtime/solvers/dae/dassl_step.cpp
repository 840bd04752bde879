/*
 * Takes one DASSL step by filling in the hooks of the shared BDF core. ddastp runs a Stepper,
 * whose Corrector evaluates the residual, builds the matrix and solves for each change. Only after
 * an accepted step does Events look for a discontinuity between the old time and the new. They all
 * work on the arrays behind DasslStep, and state.delta serves by turns as residual, as solution
 * and as scratch, so its meaning depends on the stage. The holds outlast the step and are renewed
 * at a discontinuity.
 */
#include "runtime/solvers/dae/dassl_step.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "runtime/linalg/blas.hpp"
#include "runtime/linalg/solver_switches.hpp"
#include "runtime/solvers/dae/bdf_stepper.hpp"
#include "runtime/solvers/step_support.hpp"

namespace qel {
namespace {

constexpr CorrectorFailure needsShorterStep{.remedy = CorrectorFailure::Remedy::shorterStep};

class Corrector final : public BdfCorrector, DenseOutput {
 public:
  explicit Corrector(const DasslStep& step)
      : BdfCorrector(step.state, {.nonNegative = step.nonNegative, .negligibleInAnyIteration = true}),
        step_(step),
        system_(step.state.system),
        switches_(system_.context.Get<SolverSwitches>()) {}

 private:
  // The residual goes to state.delta and the model's report to state.report. The switch is raised
  // for the prediction alone, but cleared after either kind of call.
  void EvaluateResidual(bool atPrediction) override {
    system_.discontinuity.SetDisconTime(work.time);
    if (atPrediction) SetSolverEvaluating(switches_);
    state.report = evalfunc(system_, work.time, state.y, state.yp, state.delta, CallFlag::locked);
    ClearSolverEvaluating(switches_);
  }

  // Convergence is measured with correctorWeights and no mask, whereas the error test in Stepper
  // uses weights and can leave out the algebraic unknowns.
  double Norm(std::span<const double> v) const override { return ddanrm(v, step_.memory.correctorWeights); }

  CorrectorResult MakeMatrix() override {
    // The differences are taken around this point, so state.delta must already hold its residual.
    // state.correction is lent as scratch and loses its contents.
    const DifferencePoint point{work.time, state.y, state.yp, state.delta, work.cj, work.step};
    if (!ddajac(system_, step_.matrix, point, step_.memory.weights, state.correction, step_.work)) {
      return CorrectorFailure{DaeStatus::singularMatrix, CorrectorFailure::Remedy::shorterStep};
    }
    DenseOutput& prediction = *this;
    step_.observers.Notify(&StepObserver::AfterNewMatrix, system_, prediction, work.time);
    return std::nullopt;
  }

  // In the middle of a step, the prediction is all there is of the solution.
  SolutionPoint At(double time) override { return {time, state.y, state.yp}; }

  CorrectorResult Solve() override {
    const std::span<int> holds = step_.memory.holds;
    // This must look at the residual itself: after the solve an entry also depends on the
    // residuals of other unknowns. One value other than 0 releases the unknown until ddastp renews
    // the holds.
    for (std::size_t i = 0; i < holds.size(); ++i) {
      if (state.delta[i] != 0) holds[i] = 0;
    }
    blas::Scale(DriftFactor(), state.delta);
    ddaslv(step_.matrix, state.delta, step_.work);
    // Judged on the whole change, before the held entries are cleared from it.
    if (ChangeIsBad()) return needsShorterStep;
    for (std::size_t i = 0; i < holds.size(); ++i) {
      if (holds[i] != 0) state.delta[i] = 0;
    }
    return std::nullopt;
  }

  CorrectorResult Confirm() override {
    if (system_.discontinuity.TakePanicStepRequest()) return needsShorterStep;
    return std::nullopt;
  }

  const DasslStep& step_;
  GlobalSystem& system_;
  SolverSwitches& switches_;
};

class Stepper final : public BdfStepper {
 public:
  explicit Stepper(const DasslStep& step) : BdfStepper(step.state), step_(step), corrector_(step) {}

 private:
  CorrectorResult Correct(double previousCj) override { return corrector_.Correct(previousCj); }

  double ErrorNorm(std::span<const double> v) const override {
    return MaskedNorm(v, step_.memory.weights, step_.algebraic);
  }

  std::optional<DaeStatus> AnswerCorrectorFailure(CorrectorFailure failure, StepFailures failures,
                                                  double minStep) override {
    constexpr int maxSingularMatrices = 3;
    // The tenth is left for the next call, not tried again in this one: 1e-3 becomes 1e-4 and the
    // call ends. A step that has underflowed to 0 leaves nothing to try and gives noConvergence.
    if (failure.cause != DaeStatus::singularMatrix) {
      work.step /= 10;
      return work.step > 0 ? DaeStatus::stepTaken : DaeStatus::noConvergence;
    }
    // An empty answer lets the core try again at once. A step of 0.016 is retried at 0.004,
    // provided that failures.corrector is below 3 and minStep is not above 0.004.
    work.step /= 4;
    if (failures.corrector < maxSingularMatrices && std::abs(work.step) >= minStep) return std::nullopt;
    return DaeStatus::singularMatrix;
  }

  void AfterErrorTest(bool passed) override {
    if (!passed) return;
    // Weights are tolerances, and the reciprocals turn them into factors: 1e-4 becomes 1e4. They
    // overwrite state.delta, whose residual is no longer needed once the test has passed.
    std::ranges::transform(step_.memory.weights, state.delta.begin(), [](double weight) { return 1 / weight; });
    CountControlledStep(state.system, MaxWeightedComponent(state.correction, state.delta));
  }

  void AfterRetraction() override { step_.observers.Notify(&StepObserver::AfterRollBack, state.system, work.time); }

  const DasslStep& step_;
  Corrector corrector_;
};

class Events final : public BdfEvents {
 public:
  explicit Events(BdfState& state)
      : BdfEvents(state, {.restartLimit = state.system.context.settings.GetMaxConsecutiveRestarts(),
                          .periodicAnalysis = true}) {}

 private:
  CallFlag Record(double t) override {
    return evalfunc(state.system, t, state.y, state.yp, state.delta, CallFlag::recording);
  }

  // Minimal handling has let the branches run free during the step.
  void BeforeSearch(double stepStart) override {
    if (!state.system.Get<MinimalDisconHandling>().on) return;
    Interpolate(stepStart);
    evalfunc(state.system, stepStart, state.y, state.yp, state.delta, CallFlag::free);
  }
};

}  // namespace

void DasslMemory::Resize(std::size_t unknowns) {
  // A resize keeps the entries that exist, so only added unknowns start out held; a hold already
  // released stays so.
  for (std::vector<double>* vector : {&weights, &correctorWeights, &delta, &correction}) vector->resize(unknowns);
  phi.resize(BdfWork::coefficientCount * unknowns);
  holds.resize(unknowns, 1);
}

DaeStatus ddastp(const DasslStep& step, double minStep) {
  // The step moves work.time, and the search for events needs both ends.
  const double start = step.work.time;
  if (const std::optional<DaeStatus> givenUp = Stepper(step).Step(minStep, step.tally)) return *givenUp;
  const auto& counts = step.tally.stepsByOrder;
  step.observers.Notify(&StepObserver::AfterAcceptedStep, step.state.system, std::reduce(counts.begin(), counts.end()));

  DasslMemory& memory = step.memory;
  memory.pendingDiscontinuity = Events(step.state).FinishStep(start, memory.restarts, step.printTime, step.left);
  if (!memory.pendingDiscontinuity) return DaeStatus::stepTaken;
  // Beyond the discontinuity other residuals may be 0, so each unknown has to earn its release
  // anew.
  std::ranges::fill(memory.holds, 1);
  return DaeStatus::discontinuity;
}

}  // namespace qel
