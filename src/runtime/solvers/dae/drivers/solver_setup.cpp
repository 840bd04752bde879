/*
 * Prepares DASKR to run with a preconditioner made of incomplete factors. SetupDaeSolverInfo sets
 * the options and gives the lengths of the work arrays. The caller allocates these, and
 * SetupDaeSolverWork then fills them from the same options and factorisation parameters.
 */
#include "runtime/solvers/dae/drivers/solver_setup.hpp"

#include <algorithm>

#include "runtime/linalg/solver_switches.hpp"

namespace qel {

WorkLengths SetupDaeSolverInfo(const RunFlags& flags, IluParameters& ilu, const DaskrOptions& options,
                               std::size_t unknowns) {
  // Nothing is known of the structure, so there is room for a full matrix and its full factors.
  const int n = static_cast<int>(unknowns);
  // For 4 unknowns the band has 3 diagonals on either side, which covers the whole matrix.
  ilu = {.band = {n - 1, n - 1},
         .LENPFAC = n,
         .LENPLUFAC = n,
         .method = IluMethod::ILUTP,
         .LFILILUT = n - 1,
         .reordering = 1,
         .rowScaling = 1,
         .rowNorm = RowNorm::sum,
         .columnScaling = 1,
         .dropTolerance = 0.005,
         .permutationTolerance = 0.05};

  std::ranges::fill(options.info, 0);
  options.hasMaxStep = 1;
  options.hasMaxOrder = flags.daeMaxOrder != maxBdfOrder ? 1 : 0;
  options.hasKrylovLimits = 1;
  options.setsUpPreconditioner = 1;
  options.excludesAlgebraic = 1;
  options.printLevel = 1;

  // For order 5 and 10 unknowns there are 9 vectors and one more for the excluded unknowns, so 200
  // reals follow the named words. Orders below 3 still get 7 vectors.
  const std::size_t vectors = std::max(flags.daeMaxOrder + 4, 7) + options.excludesAlgebraic;
  return {DaskrWork::realWords + (vectors + unknowns) * unknowns, DaskrWork::integerWords + 2 * unknowns};
}

void SetupDaeSolverWork(const RunFlags& flags, const IluParameters& ilu, const DaskrWork& work,
                        const DaskrOptions& options, std::span<const int> algebraic, std::size_t unknowns,
                        std::size_t states) {
  const std::span<int> roles = work.iwork.subspan(DaskrWork::integerWords, unknowns);
  for (std::size_t i = 0; i < unknowns; ++i) {
    // The explicit states are differential whatever the mask says: with 2 states and a mask of 1,
    // 0, 1 only the third unknown is algebraic.
    roles[i] = i >= states && algebraic[i] != 0 ? UnknownRole::algebraic : UnknownRole::differential;
  }
  work.maxOrder = flags.daeMaxOrder;
  work.maxStep = 1e30;

  // The Krylov space may grow to the size of the system, with each vector made orthogonal to all
  // before it.
  work.krylovDimension = work.krylovOrthogonalTo = static_cast<int>(unknowns);
  work.krylovRestarts = 5;
  work.linearTolerance = 0.05;
  const WorkLengths lengths = NeededIluWork(unknowns, ilu);
  work.preconditionerReals = static_cast<int>(lengths.real);
  work.preconditionerIntegers = static_cast<int>(lengths.integer);

  if (options.hasInitialControls > 0) {
    work.initialIterations = 10;
    work.initialMatrices = 6;
    work.initialTries = 5;
    work.lineSearchOff = 0;
    // About 3.7e-11 if the machine epsilon is 2.2e-16.
    work.leastInitialStep = qel_pow_dd(MachEps(), 2.0 / 3);
    work.initialTolerance = 0.01;
  }
}

}  // namespace qel
