// DASKR's step: the BDF core with this solver's norms, linear methods and answers to failure.
#pragma once

#include <optional>

#include "runtime/solvers/dae/bdf_events.hpp"
#include "runtime/solvers/dae/daskr/linear_method.hpp"

namespace qel {

// What the solver keeps beside the caller's arrays, in a slot of the system.
struct DaskrMemory {
  RestartRecord restarts;
  std::optional<double> pendingDiscontinuity;  // located, but beyond the target of the call that found it
};

// One step, with the events inside it. After a discontinuity its time is pending in the memory.
DaeStatus DDSTP(const DaskrProblem& problem, LinearMethod& method, DaskrMemory& memory, double minStep,
                const StepTally& tally, double& printTime, const LeftSide& left);

}  // namespace qel
