// One pass through a model's equations, which computes only what is demanded and not yet up to date.
#pragma once

#include "corvath/evaluation/model.hpp"

namespace corvath {

// A pass that initialises asks the driver for another. While a homotopy is short of its end, such a pass stops after
// the initial equations with QiErr::homotopyStepDone.
void modelEquations(const Model& model, EvaluationContext& context);

// An event evaluation begins: no sample operator has been evaluated in it yet.
inline void eventStartHook(InstanceDataBlock& block) { block.nextSampleActive = {}; }

}  // namespace corvath
