// DASSL's step: the BDF core with this solver's weights, holds and answers to failure.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "runtime/solvers/dae/bdf_events.hpp"
#include "runtime/solvers/dae/dassl_kernels.hpp"

namespace qel {

// What the solver keeps beside the caller's arrays, in a slot of the system.
struct DasslMemory {
  void Resize(std::size_t unknowns);

  std::vector<double> weights;
  std::vector<double> correctorWeights;
  std::vector<double> phi;
  std::vector<double> delta;
  std::vector<double> correction;
  // Not 0 for an unknown whose residual has been exactly 0 since the last discontinuity: rounding must not move it.
  std::vector<int> holds;

  RestartRecord restarts;
  int stalledSteps = 0;                        // in a row that have left the time where it was
  std::optional<double> pendingDiscontinuity;  // located, but beyond the target of the call that found it
};

struct DasslStep {
  BdfState& state;
  const DasslWork& work;
  DasslMemory& memory;
  SparseMatrix& matrix;
  bool nonNegative;
  std::span<const int> algebraic;
  const StepTally& tally;
  double& printTime;
  const LeftSide& left;
  const StepObservers& observers = state.system.Get<StepObservers>();
};

// One step, with the events inside it. After a discontinuity its time is pending in the memory. A corrector that fails
// leaves a shorter step for the next call, and gives stepTaken although the time has not moved.
DaeStatus ddastp(const DasslStep& step, double minStep);

}  // namespace qel
