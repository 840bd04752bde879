// How an older system starts a run, for the FMI layer and for QEL hosts alike. Every failure is a fatal exit.
#pragma once

#include <span>

#include "fmu/common/simulation.hpp"
#include "fmu/common/solver_settings.hpp"

namespace qel {

// A variable-step run, up to its outputs at the start time. The settings' error test is not used.
void InitModelWorker(Simulation& simulation, double startTime, double printInterval, const SolverSettings& settings,
                     std::span<const double> inputs, std::span<double> outputs);

// The second half of that, with the solver and the inputs as they are.
void InitializeConditions(Simulation& simulation, double startTime, std::span<double> outputs);

// A fixed-step run. It takes no inputs and gives no outputs: the first step evaluates the model.
void FixedStepSetUpWorker(Simulation& simulation, double startTime, double printInterval,
                          const FixedStepSolver& solver);

}  // namespace qel
