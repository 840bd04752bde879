// Moves a system's starting point to a better one, at a fixed time.
//
// A stabilising run moves the unlocked states to where their derivatives vanish. Any other run keeps the states and
// finds the derivatives and algebraic variables that are consistent with them. Both solve (u - uOld) / d - F(u) = 0 by
// a damped Newton iteration, again and again, for the unknowns u. With a small pseudo-time step d that is a step of the
// system towards its rest; d grows while the iteration converges, until it is plain Newton.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/core/global_system.hpp"
#include "runtime/linalg/sparse_matrix.hpp"
#include "runtime/solvers/dae/dassl_kernels.hpp"

namespace qel {

// The bits of the options' stabilisingOptions word.
struct StabilizingOptions {
  enum : int {
    lockMode = 1,       // a state whose value influences nothing is treated as locked
    diagnosisMode = 2,  // tell which states make the problem singular
    signedMode = 4,     // start with short pseudo-time steps, and take them in every unknown
  };
};

enum class StartResult { converged = 0, noSolution = 1, extremeValues = 2, stopped };

// Updates y and y'; the first nstates unknowns are the explicit states, and a further one is an algebraic variable if
// its flag is not 0. The matrix and the work arrays are scratch, the latter of the lengths that DasslWork names and one
// integer for each unknown. The span is the length of the integration to come. The counters go up with each accepted
// iteration, each rejected one and each discontinuity.
//
// The first call of a run takes the options and classifies the unknowns. A later one, as after a discontinuity, returns
// at once if the point is still consistent. Either ends the run's being a stabilising one.
StartResult myaini(GlobalSystem& system, SparseMatrix& a, int nstates, double t, std::span<double> y,
                   std::span<double> yp, std::span<double> rwork, std::span<int> iwork, const Tolerances& tolerances,
                   double span, std::uint64_t& steps, std::span<const int> algebraic, int& failures,
                   std::uint64_t& discontinuities, int options, bool minimalDisconHandling, bool first);

}  // namespace qel
