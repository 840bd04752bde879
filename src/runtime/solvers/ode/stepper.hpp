// One step of the solver: predict, correct, test the error, and choose the size, order and method of the next.
#pragma once

#include "runtime/solvers/ode/lsoda.hpp"

namespace qel {

enum class StepResult { accepted = 0, errorTestFailed = -1, noConvergence = -2, panicAbort = -3, stopped = -4 };

struct Step {
  StepResult result;

  // Of an accepted step.
  CallFlag report = CallFlag::recording;  // what the model found at its end
  Method method = Method::adams;
  int order = 0;
  double size = 0;
};

// Retries with shorter steps until one is accepted or it has to give up, which leaves the history where it was.
Step stoda(LsodaWorkspace& work, const LsodaCall& call);

}  // namespace qel
