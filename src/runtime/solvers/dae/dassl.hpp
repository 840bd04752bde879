// The direct solver of implicit systems F(t, y, y') = 0 of index 1: BDF steps of orders 1 to 5 with a differenced
// iteration matrix, full or banded. It locates the discontinuities that the model reports.
#pragma once

#include <span>

#include "runtime/solvers/dae/bdf_call.hpp"
#include "runtime/solvers/dae/dassl_kernels.hpp"

namespace qel {

// The tolerances are always arrays, and y' is always taken to be consistent, whatever words 1 and 10 say.
struct DasslOptions : BdfOptions {
  static constexpr std::size_t words = 11;

  const int& nonNegative = info[9];
};

// What the work arrays must hold for a full matrix and any order.
WorkLengths DasslWorkLengths(std::size_t unknowns);

// Advances y and y' from t towards tout; DasslOptions and DasslWork name the words of info, rwork and iwork.
//
// At a discontinuity t is the first time beyond it, `left` the last point before it, and the caller starts afresh. An
// unknown whose algebraic flag is not 0 is left out of the error test. The solver changes tout only where it writes
// outputs itself, and the tolerances only where they ask for more than rounding allows. After a failure or a stop
// request the mode is CallMode::failed, and a call with that mode is fatal. A first call that returns before a step
// leaves the mode as it was, and a continuation from there is illegal input.
void ddassl(GlobalSystem& system, SparseMatrix& a, double& t, std::span<double> y, std::span<double> yp, double& tout,
            std::span<int> info, std::span<double> rtol, std::span<double> atol, DaeStatus& idid,
            std::span<double> rwork, std::span<int> iwork, const StepTally& tally, std::span<const int> algebraic,
            const LeftSide& left);

}  // namespace qel
