// The corrector of a step: it solves h f(t, y) = Z[1] + e, with y = Z[0] + l[0] e, for the corrections e. Adams steps
// use functional iteration; BDF steps a chord iteration whose matrix is kept for as long as it works.
#pragma once

#include <span>

#include "runtime/solvers/ode/lsoda.hpp"

namespace qel {

enum class Convergence { converged, diverged, notFinite };

// Starts from the predicted history, and leaves the corrections in the workspace and the solution in call.y.
// A change below the rounding level ends the iteration at once.
Convergence Correct(LsodaWorkspace& work, const LsodaCall& call, double roundingLevel);

// Evaluates the model for the step routine and returns its report. Under minimal discontinuity handling branches are
// not locked, and before the interval's end only an evaluation that would move a state counts as a discontinuity.
CallFlag evalfunc(LsodaWorkspace& work, const LsodaCall& call, std::span<double> derivatives, std::span<double> y,
                  double t, CallFlag flag);

}  // namespace qel
