// The second solver of implicit systems F(t, y, y') = 0 of index 1. It takes the same BDF steps as DASSL, and adds
// preconditioned GMRES as an alternative to a full or banded matrix, the calculation of consistent initial values under
// sign constraints, and the search for roots of the caller's functions.
#pragma once

#include <span>

#include "runtime/solvers/dae/daskr/work.hpp"

namespace qel {

// Advances y and y' from t towards tout; DaskrOptions and DaskrWork name the words of info, rwork and iwork. There are
// as many root functions as jroot has elements; it receives +1 for one that rose through zero and -1 for one that fell.
//
// At a discontinuity t is the first time beyond it, `left` the last point before it, and the caller starts afresh. The
// solver changes tout only where it writes outputs itself, and the tolerances only where they ask for more than
// rounding allows. After a failure the mode is CallMode::failed, and a call with that mode is fatal. After a return
// with initial values alone it is still CallMode::first, as no step has been taken: a continuation from there is
// illegal input.
//
// When it returns after every step it searches that whole step for roots, and may report one beyond tout.
void ddaskr(GlobalSystem& system, double& t, std::span<double> y, std::span<double> yp, double& tout,
            std::span<int> info, std::span<double> rtol, std::span<double> atol, DaeStatus& idid,
            std::span<double> rwork, std::span<int> iwork, IluParameters& ilu, const DaskrFunctions& functions,
            std::span<int> jroot, const StepTally& tally, const LeftSide& left);

}  // namespace qel
