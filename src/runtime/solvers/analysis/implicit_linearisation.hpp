// The linear model of an implicit system F(t, x, x') = 0 around a point, by refined central differences:
//
//   E = -dF/dx'   A = dF/dx   B = dF/du   C = dy/dx   D = dy/du   F = dy/dx'
//
// with the controls u and the observers y of the linear-analysis specification. Branches stay as the last free
// evaluation chose them, and the point is moved and put back.
#pragma once

#include <memory>
#include <optional>

#include "runtime/core/global_system.hpp"
#include "runtime/solvers/analysis/linearisation.hpp"
#include "runtime/solvers/analysis/state_space_reduction.hpp"
#include "runtime/solvers/step_observer.hpp"

namespace qel {

// For a model's residual function to call after each assignment of a perturbing evaluation. Once the requested variable
// has its value, this moves it and locks the flag.
void PerturbImplicitVariable(GlobalSystem& system, CallFlag& flag);

// Over the free unknowns, reduced to explicit form. The index is printed; nothing if the reduction fails.
std::optional<LinearSystem> GetImplicitLinearSystemMatrices(GlobalSystem& system, SolutionPoint point);

// The reduced A alone, over all unknowns; null if the reduction fails.
std::unique_ptr<SparseMatrix> LinearizeReducedA(GlobalSystem& system, SolutionPoint point);

// Writes the run's next linear-model file: a Jacobian file with the index, and then the matrices of the controls'
// derivatives, before the operating point.
void WriteImplicitLinearAnalysisFile(GlobalSystem& system, SolutionPoint point);

// For the solvers, over all unknowns.

struct StartingJacobians {
  std::unique_ptr<SparseMatrix> byDerivative;  // -dF/dx'
  std::unique_ptr<SparseMatrix> byValue;       // -dF/dx
};
StartingJacobians BuildStartingJacobians(GlobalSystem& system, SolutionPoint point, MatrixKind kind);

// Makes p the factors of dF/dx + cj dF/dx'. Returns 0, or the number (from 1) of a column without a pivot.
int IterationMatrixByColumns(GlobalSystem& system, SparseMatrix& p, SolutionPoint point, double cj);

}  // namespace qel
