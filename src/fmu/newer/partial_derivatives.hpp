// The linear model of a unit at the point that its system has reached, addressed by value references.
#pragma once

#include <optional>

#include "fmu/common/simulation.hpp"
#include "fmu/common/value_reference.hpp"
#include "runtime/solvers/analysis/linearisation.hpp"

namespace qel {

// Makes every state free, every input a control and every output an observer.
bool setLADetailsFromIO(Simulation& simulation);

// Nothing before a run has started, or if the model exits. Either way the states, variables and outputs are afterwards
// as they were.
std::optional<LinearSystem> getPartialDerivatives(GlobalSystem& system);

// The element of A, B, C or D. The unknown is an output or a derivative, and the known an input or a state.
double PartialDerivative(const LinearSystem& matrices, ValueReference unknown, ValueReference known);

}  // namespace qel
