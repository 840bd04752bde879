/*
 * Takes one step of the integration and then deals with events inside it. The stepper asks for a
 * correction, for which it makes a new corrector of the direct or the Krylov kind, and this in
 * turn gets its matrix and its Newton changes from the linear method. State, counters and weights
 * are shared by reference through the problem, so each layer sees at once what another has
 * changed. Events are looked at only after a step has succeeded.
 */
#include "runtime/solvers/dae/daskr/step.hpp"

#include <cmath>

#include "runtime/linalg/blas.hpp"
#include "runtime/solvers/dae/bdf_stepper.hpp"
#include "runtime/solvers/step_support.hpp"

namespace qel {
namespace {

// The Newton iteration is BdfCorrector's. With DNEDD's Solve it is the stage DNSD, and with DNEDK's the stage DNSK.
class Corrector : public BdfCorrector {
 protected:
  Corrector(const DaskrProblem& problem, LinearMethod& method, bool keepsMatrix)
      : BdfCorrector(problem.state, {.nonNegative = (problem.options.constraints & Constraints::nonNegative) != 0,
                                     .keepsMatrix = keepsMatrix}),
        problem(problem),
        method_(method) {}
  ~Corrector() = default;

  void EvaluateResidual(bool /*atPrediction*/) override {
    // Leaves the residual in delta, where Solve turns it into the Newton change.
    state.report = EvalRes(state.system, work.time, state.y, state.yp, state.delta);
  }

  CorrectorResult Solve() override {
    // Counted before the solve, so that failed iterations count as well.
    ++problem.work.newtonIterations;
    CorrectorResult failure = method_.Estimate(state.y, state.yp, state.delta);
    if (!failure) failure = method_.Refine(problem.work.newtonTolerance);
    // The change is examined only if the linear solve succeeded; otherwise the solver's own cause
    // and remedy are passed on. A bad change gives the default failure.
    return !failure && ChangeIsBad() ? CorrectorFailure{} : failure;
  }

  const DaskrProblem& problem;

 private:
  double Norm(std::span<const double> v) const override { return DDWNRM(v, problem.vectors.weights); }
  CorrectorResult MakeMatrix() override { return method_.SetUp(); }

  LinearMethod& method_;
};

// The direct method's corrector, whose matrix may be that of another cj.
class DNEDD final : public Corrector {
 public:
  DNEDD(const DaskrProblem& problem, LinearMethod& method) : Corrector(problem, method, true) {}

 private:
  CorrectorResult Solve() override {
    // The system is linear, so scaling the residual scales the change. This must come before the
    // solve, which overwrites delta.
    blas::Scale(DriftFactor(), state.delta);
    return Corrector::Solve();
  }
};

// The Krylov method's, which always has the true matrix but solves only to a tolerance.
class DNEDK final : public Corrector {
 public:
  // Needs no drift factor, since DATV forms its products with the current cj even if the
  // preconditioner is older.
  DNEDK(const DaskrProblem& problem, LinearMethod& method)
      : Corrector(problem, method, problem.options.setsUpPreconditioner != 0) {}

 private:
  void EvaluateResidual(bool atPrediction) override {
    // Set before the evaluation, so that the model finds the time of this residual.
    state.system.discontinuity.SetDisconTime(work.time);
    Corrector::EvaluateResidual(atPrediction);
  }

  // The same product that Refine hands to GMRES as its tolerance, so a smaller change is within
  // the error of the linear solve. Factors of 0.05 and 0.3 would give 0.015.
  double NegligibleChange() const override { return problem.work.linearTolerance * problem.work.newtonTolerance; }
};

class Stepper final : public BdfStepper {
 public:
  Stepper(const DaskrProblem& problem, LinearMethod& method)
      : BdfStepper(problem.state), problem_(problem), method_(method) {}

 private:
  CorrectorResult Correct(double previousCj) override {
    // The corrector lives for this one call. What must outlast it is in the state or the linear
    // method.
    return problem_.options.krylov ? DNEDK(problem_, method_).Correct(previousCj)
                                   : DNEDD(problem_, method_).Correct(previousCj);
  }

  // Not the weights of the Newton iteration: the error test has its own set.
  double ErrorNorm(std::span<const double> v) const override { return DDWNRM(v, problem_.vectors.errorTestWeights); }

  // An empty result means try again with the shortened step; a status means give up.
  std::optional<DaeStatus> AnswerCorrectorFailure(CorrectorFailure failure, StepFailures failures,
                                                  double minStep) override {
    constexpr int maxCorrectorFailures = 10;
    constexpr int repeatedErrorTestFailures = 3;
    if (failure.remedy == CorrectorFailure::Remedy::none) {
      work.matrixStatus = MatrixStatus::stale;  // it may be half made, and the caller may mend the cause and go on
      return failure.cause;
    }
    // The other remedies are treated alike here: a step of 0.08 becomes 0.02, also when only a new
    // matrix was asked for.
    work.step /= 4;
    // The size is compared, as the step is negative when integrating backwards.
    if (failures.corrector < maxCorrectorFailures && std::abs(work.step) >= minStep) return std::nullopt;
    // Repeated trouble with the error test in the same step is reported together with the
    // corrector's, in place of the last cause.
    return failures.errorTest >= repeatedErrorTestFailures ? DaeStatus::correctorAndErrorTestFailed : failure.cause;
  }

  void AfterErrorTest(bool /*passed*/) override {
    // Done whatever the outcome of the test. The largest weighted component tells which unknown
    // held the step back most.
    CountControlledStep(state.system, MaxWeightedComponent(state.delta, problem_.vectors.weights));
  }

  const DaskrProblem& problem_;
  LinearMethod& method_;
};

class Events final : public BdfEvents {
 public:
  explicit Events(BdfState& state) : BdfEvents(state, {.restartLimit = 20, .smoothChangeHidesTimedEvent = true}) {}

 private:
  CallFlag Record(double t) override {
    // Evaluates the model for its recording, at the price of overwriting delta.
    return EvalRes(state.system, t, state.y, state.yp, state.delta, CallFlag::recording);
  }
};

}  // namespace

DaeStatus DDSTP(const DaskrProblem& problem, LinearMethod& method, DaskrMemory& memory, double minStep,
                const StepTally& tally, double& printTime, const LeftSide& left) {
  // Taken before the step, which moves the work's time on; the events need both ends.
  const double start = problem.work.time;
  // On failure the memory's pending discontinuity keeps its earlier value, as no step was
  // finished.
  if (const std::optional<DaeStatus> givenUp = Stepper(problem, method).Step(minStep, tally)) return *givenUp;
  memory.pendingDiscontinuity = Events(problem.state).FinishStep(start, memory.restarts, printTime, left);
  return memory.pendingDiscontinuity ? DaeStatus::discontinuity : DaeStatus::stepTaken;
}

}  // namespace qel
