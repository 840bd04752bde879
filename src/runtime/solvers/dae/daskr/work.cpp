/*
 * Checks a first call to DASKR, fills in the defaults and cuts the work arrays into the solver's
 * vectors. PrepareFirstCall runs the checks from the options down to the codes, and the first that
 * fails ends them. DaskrWork's fields are references into rwork and iwork, so the const work
 * passed around here is still written to, and later checks read what earlier ones stored.
 * CheckLengths and the DaskrVectors constructor describe the same layout, so a vector added to one
 * must be added to the other.
 */
#include "runtime/solvers/dae/daskr/work.hpp"

#include <algorithm>
#include <cmath>

#include "runtime/core/numbers.hpp"
#include "runtime/linalg/solver_support.hpp"
#include "runtime/solvers/dae/bdf_corrector.hpp"
#include "runtime/solvers/dae/daskr/initial_values.hpp"

namespace qel {
namespace {

// The direct method's calculation of initial values borrows four columns.
std::size_t HistoryColumns(const DaskrOptions& options, const DaskrWork& work) {
  // With maxOrder 2 the history needs 3 columns, and the direct method still gets 4.
  return std::max(work.maxOrder + 1, options.krylov ? 0 : 4);
}

bool AreLegal(const DaskrOptions& options) {
  // Word 0 is not checked here. The switches are words 1 to 8 and 11 to 16; words 9, 10 and 17
  // take more than two values, so each has its own upper limit.
  const auto upTo = [](int word, int last) { return word >= 0 && word <= last; };
  return AreSwitches(options.info.subspan(1, 8)) && upTo(options.constraints, Constraints::both) &&
         upTo(options.initialValues, InitialValues::fromDerivatives) && AreSwitches(options.info.subspan(11, 6)) &&
         upTo(options.printLevel, 2);
}

bool RefuseRange(int last) { return RefuseInput("\n\nThis value should be between 1 and %d inclusive\n\n", last); }

bool CheckKrylovLimits(const DaskrOptions& options, const DaskrWork& work, int unknowns) {
  if (!options.hasKrylovLimits) {
    // Cut to the number of unknowns so that the default passes the range check below: 3 unknowns
    // give 3, where a plain 5 would be refused.
    work.krylovDimension = work.krylovOrthogonalTo = std::min(5, unknowns);
    work.krylovRestarts = 5;
    work.linearTolerance = 0.05;
  }
  if (work.krylovDimension < 1 || work.krylovDimension > unknowns) {
    RefuseInput("\n\nIllegal max. number (=%d) of iteration in the Krylov subspace iteration method.\n\n",
                work.krylovDimension);
    return RefuseRange(unknowns);
  }
  if (work.krylovOrthogonalTo < 1 || work.krylovOrthogonalTo > work.krylovDimension) {
    RefuseInput(
        "\n\nIllegal number of vectors for orthogonalization (=%d) in the Krylov subspace iteration method.\n\n",
        work.krylovOrthogonalTo);
    return RefuseRange(work.krylovDimension);
  }
  if (work.krylovRestarts < 0) {
    RefuseInput("\n\nIllegal maximum number of restarts for the Krylov subspace iteration method.\n\n");
    return RefuseInput("\n\nThis value should be nonnegative.\n\n");
  }
  if (work.linearTolerance > 0 && work.linearTolerance < 1) return true;
  RefuseInput("\n\nIllegal convergence test constant (=%g) for the Krylov subspace iteration method.\n\n",
              work.linearTolerance);
  return RefuseInput("\n\nThis value should be between 0 and 1 inclusive.\n\n");
}

bool CheckInitialControls(const DaskrOptions& options, const DaskrWork& work) {
  if (!options.hasInitialControls) {
    // Either choice allows 30 iterations in a try: 15 for each of 2 matrices, or 5 for each of 6.
    work.initialIterations = options.krylov ? 15 : 5;
    work.initialMatrices = options.krylov ? 2 : 6;
    work.initialTries = 5;
    work.lineSearchOff = 0;
    work.initialTolerance = 0.01;
    work.leastInitialStep = qel_pow_dd(DUMACH(), 0.6667);
  }
  return (work.initialIterations > 0 && work.initialMatrices > 0 && work.initialTries > 0 &&
          AreSwitches({&work.lineSearchOff, 1}) && work.initialTolerance > 0 && work.leastInitialStep > 0) ||
         RefuseInput("\n\nOne of the input for info[17]=1 is illegal.\n\n");
}

bool CheckPreconditionerLengths(const DaskrOptions& options, const DaskrWork& work, std::size_t n,
                                const IluParameters& ilu) {
  const WorkLengths needed = options.setsUpPreconditioner ? NeededIluWork(n, ilu) : WorkLengths{};
  // A negative length becomes 0 before the casts below, which would turn -1 into an enormous
  // unsigned length that passes the comparison. The result is stored, so CheckLengths can cast the
  // same words.
  work.preconditionerReals = std::max(work.preconditionerReals, 0);
  work.preconditionerIntegers = std::max(work.preconditionerIntegers, 0);
  return CheckWorkLengths(
      {static_cast<std::size_t>(work.preconditionerReals), static_cast<std::size_t>(work.preconditionerIntegers)},
      needed);
}

bool CheckLengths(const DaskrOptions& options, const DaskrWork& work, std::size_t n, std::size_t rootCount) {
  // The 3 are delta, correction and weights, and the switches count as 0 or 1, which AreLegal has
  // made sure of. For 10 unknowns, order 5 and the direct method with nothing excluded this gives
  // 3 + 6 = 9 vectors, or 90 reals.
  const std::size_t vectors = 3 + options.krylov + options.excludesAlgebraic + HistoryColumns(options, work);
  const std::size_t codes = (options.hasSigns() ? n : 0) + (options.hasRoles() ? n : 0);
  const std::size_t beforePreconditioner =
      options.krylov ? Gmres::WorkLength(n, work.krylovLimits()) : MatrixLength(work, n);
  const std::size_t matrixLength = beforePreconditioner + (options.krylov ? work.preconditionerReals : 0);
  const WorkLengths needed{
      DaskrWork::realWords + 3 * rootCount + vectors * n + matrixLength +
          (options.krylov ? 0 : DifferencingLength(work, n)),
      DaskrWork::integerWords + codes + (options.krylov ? static_cast<std::size_t>(work.preconditionerIntegers) : n)};

  // Stored before the comparison, so the needed lengths stand in the work arrays even after a
  // refusal.
  work.neededReals = static_cast<int>(needed.real);
  work.neededIntegers = static_cast<int>(needed.integer);
  work.matrixLength = static_cast<int>(matrixLength);
  work.preconditionerRealsAt = static_cast<int>(beforePreconditioner + 1);
  // Counted from 1: with signs for 10 unknowns and no roles it is 40 + 10 + 1 = 51, which is
  // iwork[50] in C++.
  work.preconditionerIntegersAt = static_cast<int>(DaskrWork::integerWords + codes + 1);
  return CheckWorkLengths({work.rwork.size(), work.iwork.size()}, needed);
}

bool CheckCodes(const DaskrVectors& vectors, std::span<const double> y) {
  if (!std::ranges::all_of(vectors.signs, [](int sign) { return sign >= -2 && sign <= 2; })) {
    return RefuseInput("\n\nIllegal iwork value with info[10] different from 0.\n\n");
  }
  if (const int unknown = DCNST0(y, vectors.signs); unknown != 0) {
    // DCNST0's result counts from 1, and the signs come straight after the named words, so unknown
    // 1 is reported with iwork[41], also counted from 1.
    return RefuseInput("\n\nY[%d] and iwork[%zu] are inconsistent.\n\n", unknown, unknown + DaskrWork::integerWords);
  }
  const auto isRole = [](int role) { return role == UnknownRole::algebraic || role == UnknownRole::differential; };
  return std::ranges::all_of(vectors.roles, isRole) ||
         RefuseInput("\n\nIllegal iwork value with info[11] different from 0.\n\n");
}

}  // namespace

DaskrVectors::DaskrVectors(const DaskrOptions& options, const DaskrWork& work, std::size_t unknowns,
                           std::size_t rootCount) {
  // The order of the calls to Take is the layout itself. The arrays carry the integration from
  // call to call, so the options, order and sizes that set these cuts must stay the same until a
  // new start.
  WorkArray reals(work.rwork.subspan(DaskrWork::realWords));
  delta = reals.Take(unknowns);
  residuals = reals.Take(options.krylov ? unknowns : 0);
  correction = reals.Take(unknowns);
  weights = reals.Take(unknowns);
  // Without exclusion both names view the same reals, so a write to one changes the other.
  errorTestWeights = options.excludesAlgebraic ? reals.Take(unknowns) : weights;
  phi = reals.Take(HistoryColumns(options, work) * unknowns);
  rootValues = reals.Take(3 * rootCount);
  matrix = reals.rest();

  WorkArray integers(work.iwork.subspan(DaskrWork::integerWords));
  signs = integers.Take(options.hasSigns() ? unknowns : 0);
  roles = integers.Take(options.hasRoles() ? unknowns : 0);
  pivots = integers.Take(options.krylov ? static_cast<std::size_t>(work.preconditionerIntegers) : unknowns);
}

bool PrepareFirstCall(const DaskrOptions& options, const DaskrWork& work, std::span<const double> y,
                      std::size_t rootCount, const IluParameters& ilu) {
  const std::size_t n = y.size();
  if (!AreLegal(options)) return RefuseOptions();
  if (!CheckSizeAndOrder(options, work, n)) return false;
  if (options.krylov && !CheckKrylovLimits(options, work, static_cast<int>(n))) return false;
  if (options.initialValues != InitialValues::consistent && !CheckInitialControls(options, work)) return false;
  if (!(options.krylov ? CheckPreconditionerLengths(options, work, n, ilu) : CheckMatrixShape(options, work, n))) {
    return false;
  }
  // The lengths come first because the temporary DaskrVectors cuts the sign and role codes out of
  // iwork.
  if (!CheckLengths(options, work, n, rootCount) || !CheckCodes({options, work, n, rootCount}, y)) return false;

  work.steps = work.residuals = work.matrices = work.rootEvaluations = work.returnedAtRoot = 0;
  work.errorTestFailures = work.correctorFailures = work.linearFailures = 0;
  work.newtonIterations = work.linearIterations = work.preconditionerSolves = 0;
  work.linearMethod = options.krylov;
  work.printLevel = options.printLevel;
  work.roundoff = DUMACH();
  work.newtonTolerance = correctorTolerance;
  work.rootOfCount = std::sqrt(static_cast<double>(n));
  work.reciprocalRootOfCount = 1 / work.rootOfCount;
  return true;
}

}  // namespace qel
