// How a newer system gets from the master's solver settings to its first outputs.
#pragma once

#include <span>

#include "fmu/common/simulation.hpp"
#include "fmu/common/solver_settings.hpp"

namespace qel {

// These only write the options. A fixed-step run neither continues an earlier one nor takes its final values.
void ChooseFixedStep(SimOptions& options, double startTime, double printInterval, const FixedStepSolver& solver);
void ChooseVariableStep(SimOptions& options, double startTime, double printInterval, const SolverSettings& settings);

// Readies the solver that the options name, reads the parameters again and initialises the components.
void StartChosenRun(Simulation& simulation);

void EvaluateAtStart(GlobalSystem& system, std::span<const double> inputs, std::span<double> outputs);

}  // namespace qel
