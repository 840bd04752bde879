// The words that the FMI layer, the evaluation driver and the equations exchange beside the model's variables.
#pragma once

namespace corvath {

// The outcome of an evaluation. A model may use further codes.
enum class QiErr : int {
  ok = 0,
  failed = 1,
  homotopyStepDone = -996,  // only between the equations and the driver
  homotopyStart = -997,     // only within the driver
  stopped = -998,
  terminated = -999,
};

// The next time event while none is pending.
inline constexpr double noTimeEvent = 1e100;

struct SolverRealBlock {
  double inlineFixedStep = 0;
  double stepFactor = 0;  // published by the crossing step control
  double nextTimeEvent = 0;
  double timeScale = 0;  // of the tolerances within which two event times are one
};

enum class CrossingPrediction { off, scaleDerivatives, publishFactor };

struct SolverFlags {
  bool reportRestarts = false;
  bool quiet = false;  // runtime reports log nothing
};

struct SolverIntBlock {
  CrossingPrediction crossingPrediction = CrossingPrediction::off;
  SolverFlags flags;
  bool evaluatingJacobian = false;
  bool inlineSectionHook = false;  // a term of the section hook's flag
  bool inlineIntegration = false;
  bool stepEventRequested = false;
  unsigned parameterChangeCount = 0;  // only compared for equality, so it may wrap
  bool eventEvaluation = false;
  bool skipInitialEquations = false;
};

// The defaults with which an initialisation starts. A pending time event stays.
inline void initSolverBlocks(SolverRealBlock& reals, SolverIntBlock& integers) {
  integers.inlineIntegration = false;
  reals.inlineFixedStep = 0;
  reals.stepFactor = 1;
  reals.timeScale = 0;
}

}  // namespace corvath
