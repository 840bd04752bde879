// Makes the first y and y' satisfy F = 0, by Newton's method with a line search.
//
// The iteration uses the matrix of a backward Euler step, dF/dy + dF/dy' / h. As h shrinks, the columns of the
// differential unknowns tend to those of their derivatives, which are what is solved for.
#pragma once

#include <span>

#include "runtime/solvers/dae/daskr/linear_method.hpp"

namespace qel {

// The first unknown, counted from 1, whose value has a sign that its code forbids; or 0.
int DCNST0(std::span<const double> y, std::span<const int> signs);

enum class InitialPass { first, second };  // the second has new weights, and starts with the first's preconditioner

// At the work's time. It shortens the work's step where that helps. The time scale is the length of the integration if
// all unknowns are differential, and else 0.
bool DDASIC(const DaskrProblem& problem, LinearMethod& method, double timeScale, InitialPass pass);

}  // namespace qel
