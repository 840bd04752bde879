// The evaluation driver: what is the same for every model around its equations. It notices changed parameters, repeats
// the equations until the restart conditions are consistent, keeps the books on relations and contains runtime errors.
#pragma once

#include "corvath/evaluation/model.hpp"
#include "corvath/evaluation/model_values.hpp"

namespace corvath {

// Serves the context's demand, and throws nothing. The block's EvaluationPhase says who repeats a pass that asks for
// it: in the phases converged and leavingInitialization the driver does, and in any other it returns with furtherPass
// for the caller to call again. When the evaluation is complete the phase is converged and levelDone is the demand.
QiErr evaluateModel(const Model& model, EvaluationContext& context);

// The same for values that belong to no instance, with the calling thread's stand-in for the data block.
QiErr modelBlock(const Model& model, ModelValues& values, DemandCode demand);

}  // namespace corvath
