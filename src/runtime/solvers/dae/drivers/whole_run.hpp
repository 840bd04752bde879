// Integration of an implicit system over a whole run, in one call.
#pragma once

#include "runtime/solvers/dae/drivers/dae_workspace.hpp"

namespace qel {

// Finds starting values at t and advances y and y' to tout, with a record at every multiple of the communication
// interval and at the end. False if the solver failed, which has then said why.
[[nodiscard]] bool DIntegrate(GlobalSystem& system, const DaeProblem& problem, double t, double tout,
                              const Tolerances& tolerances);

}  // namespace qel
