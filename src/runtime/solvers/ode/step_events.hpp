// What the solver does between steps about all that fell inside the one just accepted: a discontinuity, samples that
// components asked for, print times and linearisations.
#pragma once

#include "runtime/solvers/ode/lsoda.hpp"

namespace qel {

// For a step at whose end the model reported nothing.
void FinishSmoothStep(LsodaWorkspace& work, LsodaCall& call);

// Locates what the model reported, writes the outputs up to it, and leaves y and t just beyond it.
void HandleDiscontinuity(LsodaWorkspace& work, LsodaCall& call, CallFlag report);

}  // namespace qel
