// The unit's model with all that it runs on, and the start of a run, which is the same under both templates.
#pragma once

#include <memory>
#include <span>

#include "runtime/core/global_system.hpp"
#include "runtime/model/model.hpp"

namespace qel {

// A newer instance owns one. An older library owns one, whose system comes and goes.
struct Simulation {
  explicit Simulation(Revision revision) : context(revision) {}

  RuntimeContext context;
  const std::unique_ptr<Model> model = UnitDefinition().make();
  std::unique_ptr<GlobalSystem> system;
};

// A print interval that is not positive asks for no results file; its magnitude still paces the solver.
void SetPrintInterval(SimOptions& options, double printInterval);

// Makes the options and the run flags those of a fixed-step run, which is never a stabilising one.
void SetUpFixedStepRun(GlobalSystem& system, const FixedStepSolver& solver);

// Once the options and the run type are set, these load the parameters and initialise the components. A continuation
// run moves the start time, which afterwards is that of the integration settings.
void StartFixedStepRun(Simulation& simulation, double startTime);
void StartVariableStepRun(Simulation& simulation, double startTime);

// The two extra evaluations at the start time, if a component has asked for them.
void RunStartEvaluations(GlobalSystem& system);

// Ends the initialisation of a variable-step run, with the outputs at the start time.
void StartIntegration(GlobalSystem& system, std::span<double> outputs);

// Writes a parameter and, if that succeeds, marks it as the host's. A running solver learns of a new real value.
ParamResult SetHostParam(Simulation& simulation, int index, double value);
ParamResult SetHostParam(Simulation& simulation, int index, int value);
ParamResult SetHostParam(Simulation& simulation, int index, std::string_view value);

}  // namespace qel
