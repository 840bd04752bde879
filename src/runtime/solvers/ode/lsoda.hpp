// The variable-step solver of explicit systems y' = f(t, y). It takes Adams steps of orders 1 to 12 while the system is
// not stiff and BDF steps of orders 1 to 5 while it is, and locates the discontinuities that the model reports.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "runtime/core/global_system.hpp"
#include "runtime/linalg/solver_switches.hpp"
#include "runtime/linalg/sparse_matrix.hpp"
#include "runtime/solvers/analysis/la_specification.hpp"
#include "runtime/solvers/events.hpp"
#include "runtime/solvers/ode/nordsieck_history.hpp"
#include "runtime/solvers/step_observer.hpp"

namespace qel {

enum class SolverState {
  start = 1,
  running = 2,
  settingsChanged = 3,  // continue, with other tolerances

  // Failures, each of which has printed its message.
  stalled = -1,
  tooMuchAccuracy = -2,
  illegalInput = -3,
  errorTestFailed = -4,
  noConvergence = -5,
  panic = -8,
};

inline bool IsFailure(SolverState state) { return state < SolverState::start; }

enum class SolverReturn { target = 1, discontinuity = 4 };

// The arguments of a call. The solver changes those marked in/out.
struct LsodaCall {
  std::span<double> y;      // in/out
  double t = 0;             // in/out
  double target = 0;        // in/out: the next print time, which the solver moves on where it writes outputs itself
  double criticalTime = 0;  // it writes none beyond this
  double intervalEnd = HUGE_VAL;
  double finalTime = HUGE_VAL;  // of the run
  int toleranceMode = 2;        // which tolerances are checked beyond the first: 1 none, 2 absolute, 3 relative, 4 both
  std::span<const double> relativeTolerances;
  std::span<const double> absoluteTolerances;
  SolverState state = SolverState::start;          // in/out
  SolverReturn returnCode = SolverReturn::target;  // out
  double interval = 0;                             // between print times
  bool printAtDiscontinuities = false;
  double maxStep = 1e30;
  bool minimalDisconHandling = false;

  // Out. The interval ended smoothly, so that the solver can go on from the resume time, where its last step ended.
  bool resume = false;
  double resumeTime = 0;

  // The print time after the target. The final time is one too.
  double FollowingTarget() const {
    const double next = FollowingPrintTime(target, interval);
    return target < LessSlack(finalTime) && finalTime < next ? finalTime : next;
  }
};

// What the step routine carries from step to step. As constructed, it is ready for a fresh start.
struct StepperState {
  static constexpr double initialConvergenceRate = 0.7;
  static constexpr int stepsBetweenSwitches = 20;

  Method method = Method::adams;
  double stepStart = 0;
  std::int64_t acceptedSteps = 0;

  int stepsUntilChoice = 2;  // of step size and order
  int stepsUntilSwitchTest = stepsBetweenSwitches;
  double maxRatio = 1e4;  // the first step is only a guess, so it may grow a lot
  bool stabilityLimited = false;

  double convergenceRate = initialConvergenceRate;
  double recentLipschitz = 0;  // what the Adams iterations have shown of the Jacobian's size since the last choice
  double lipschitz = 0;        // the last such estimate that was not 0
  double jacobianNorm = 0;     // the same under BDF

  bool needsMatrix = false;
  double matrixFactor = 0;  // h l[0] when the iteration matrix was made
  std::int64_t matrixStep = 0;
};

// Components ask for panic reductions of the step, and values that are not finite cause them. They are given up on when
// they keep coming.
struct PanicRecord {
  int gap = 100;  // returns of the step routine since the last
  int count = 0;  // of those that came in quick succession
};

// All that the solver keeps between calls for one system. Nothing is allocated after it is made.
struct LsodaWorkspace : DenseOutput {
  LsodaWorkspace(GlobalSystem& system, MatrixKind matrixKind);
  virtual ~LsodaWorkspace() = default;

  SolutionPoint At(double time) override;
  const MethodCoefficients& coefficients() const { return cfode(stepper.method, history.order); }

  GlobalSystem& system;
  SolverSwitches& switches;
  const StepObservers& observers;
  const LASpecification& schedule;

  std::unique_ptr<SparseMatrix> matrix;  // the factors of I - h l[0] J
  NordsieckHistory history;              // over the system's odeWork
  StepperState stepper;

  std::vector<double> derivatives;  // of the last evaluation outside the step routine
  std::vector<double> corrections;  // the step's solution is the prediction plus l[0] times these
  std::vector<double> previousCorrections;
  std::vector<double> savedDerivatives;  // at the corrector's present point
  std::vector<double> weights;           // reciprocals of the tolerated errors
  std::vector<double> interpolated;
  std::vector<double> scratch;
  // Not 0 for an unknown whose derivative has been exactly 0 since the start: rounding must not move it.
  std::vector<int> holds;

  std::uint64_t runStepCount = 0;
  std::int64_t stepsSinceStart = 0;
  int consecutiveRestarts = 0;
  int repeatedStarts = 0;
  int illegalInputs = 0;
  double progressMark = 0;  // the time at which progress was last checked
  PanicRecord panic;
};

// Integrates from t to the target, or to the far side of the first discontinuity. After a failure or a stop request,
// y and t are those of the last accepted step.
void lsoda(LsodaWorkspace& work, LsodaCall& call);

// Kept in a slot of the runtime context.
struct LsodaFlags {
  bool everyStepFinal = false;  // the end of every communication interval is a discontinuity
  bool spare = true;            // the host's; nothing here depends on it
};

inline void SetEveryStepFinal(RuntimeContext& context) { context.Get<LsodaFlags>().everyStepFinal = true; }
inline bool IsEveryStepFinal(RuntimeContext& context) { return context.Get<LsodaFlags>().everyStepFinal; }
inline void ClearSolverSpareFlag(RuntimeContext& context) { context.Get<LsodaFlags>().spare = false; }
inline bool GetSolverSpareFlag(RuntimeContext& context) { return context.Get<LsodaFlags>().spare; }

}  // namespace qel
