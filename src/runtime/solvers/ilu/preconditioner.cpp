/*
 * Builds an incomplete LU factorisation of a difference-quotient matrix and applies it to vectors.
 * DSPSETUP checks the parameters and the work lengths; DJACILU then differences, scales, reorders
 * and factors the matrix, and DPSOLILU solves with the result. Both lay the same IluWork views
 * over wp and iwp, so the caller must leave these arrays and the layout parameters alone between a
 * factorisation and the solves that use it. A solve repeats the row operations on b, applies the
 * factors, and undoes the column operations in reverse order.
 */
#include "runtime/solvers/ilu/preconditioner.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

#include "runtime/core/messages.hpp"
#include "runtime/linalg/solver_support.hpp"
#include "runtime/solvers/ilu/reordering.hpp"

namespace qel {
namespace {

// The layout of the two work arrays. The factors' space serves as scratch until they are made.
struct IluWork {
  // The sequence of the Take calls is the layout. A solve finds what the factorisation left only
  // because the same lengths come out again, and NeededIluWork has to agree with them.
  IluWork(std::size_t n, const IluParameters& parameters, std::span<double> wp, std::span<int> iwp) {
    const std::size_t matrixLength = parameters.LENPFAC * n;
    const std::size_t factorsLength = parameters.LENPLUFAC * n + matrixLength;
    const std::size_t orderLength = parameters.reordering == 1 ? n : 0;

    WorkArray reals(wp);
    matrix.values = reals.Take(matrixLength);
    rowFactors = reals.Take(parameters.rowScaling == 1 ? n : 0);
    factors.values = reals.Take(factorsLength);
    realWork = reals.Take(n);

    WorkArray integers(iwp);
    matrix.rowStarts = integers.Take(n + 1);
    matrix.columns = integers.Take(matrixLength);
    // These row and column numbers lie over the integer arrays taken below. They do not overlap
    // each other, as factorsLength is at least matrixLength, but they are lost once the reordering
    // or the factors are written.
    entries = {factors.values.first(matrixLength), integers.rest().first(matrixLength),
               integers.rest().subspan(factorsLength, matrixLength)};
    factors.upperStarts = integers.Take(n + 1);
    factors.indices = integers.Take(factorsLength);
    newNumbers = integers.Take(orderLength);
    oldNumbers = integers.Take(orderLength);
    integerWork = integers.Take(2 * n);
    pivots = integers.Take(parameters.method == IluMethod::ILUTP ? 2 * n : 0);
  }

  Csr matrix;
  Coordinates entries;
  IluFactors factors;
  std::span<double> rowFactors;
  std::span<int> newNumbers;  // the reordering, and its inverse
  std::span<int> oldNumbers;
  std::span<int> pivots;
  std::span<double> realWork;
  std::span<int> integerWork;
};

int FirstIllegalParameter(const IluParameters& p) {
  const auto isSwitch = [](int word) { return word == 0 || word == 1; };
  const std::pair<int, bool> legal[] = {
      {1, p.band.lower > 0},
      {2, p.band.upper > 0},
      {3, p.LENPFAC >= 2},
      {4, p.LENPLUFAC >= 2},
      {5, p.method == IluMethod::ILUT || p.method == IluMethod::ILUTP},
      {6, p.LFILILUT >= 0},
      {7, isSwitch(p.reordering)},
      {8, isSwitch(p.rowScaling)},
      {9, p.rowNorm >= RowNorm::maximum && p.rowNorm <= RowNorm::euclidean},
      {10, isSwitch(p.jacobianOutput)},
      {11, isSwitch(p.columnScaling)},
      {12, p.jacobianOutput == 0 || p.outputUnit >= 1},
      {21, p.dropTolerance >= 0},
      {22, p.method != IluMethod::ILUTP || p.permutationTolerance >= 0},
  };
  for (const auto& [code, holds] : legal) {
    if (!holds) return code;
  }
  return 0;
}

// The residual after a change of the group that begins with that column. The model's partial recalculation will do only
// for a group of one.
void EvalResColumn(GlobalSystem& system, const DifferencePoint& point, int first, int spacing,
                   std::span<double> result) {
  std::ranges::copy(point.residuals, result.begin());
  // With 8 unknowns and a spacing of 5, column 2 is moved together with 7, but 3 is alone, since 3
  // + 5 reaches 8.
  if (first + spacing >= std::ssize(point.y)) {
    EvaluateColumnResidual(system, point.t, point.y, point.yp, result, first);
  } else {
    CallFlag flag = CallFlag::locked;
    system.implicitEquations->Residual(system, point.t, point.y, point.yp, result, flag);
  }
}

// P by difference quotients. Returns the number of residual evaluations, or nothing if P has too many entries.
std::optional<int> DJCAL(GlobalSystem& system, const DifferencePoint& point, std::span<const double> reciprocalWeights,
                         Bandwidths band, std::span<double> work, Csr matrix, const Coordinates& entries) {
  system.statistics.CountJacobianEvaluation();
  int evaluations = 0;
  int count = 0;
  const auto incrementSize = [&, root = std::sqrt(DUMACH())](int unknown) {
    // The inverse of the reciprocal weight gives the increment a lower bound, so that an unknown
    // at 0 is still moved.
    return root * std::max(point.Scale(unknown), std::abs(1 / reciprocalWeights[unknown]));
  };
  const auto evaluate = [&](std::span<double> residuals, int first) {
    ++evaluations;
    EvalResColumn(system, point, first, band.lower + band.upper + 1, residuals);
  };
  const auto store = [&](int row, int column, double quotient) {
    // Zero quotients take no room. With LENPFAC = 5 and 10 unknowns, 50 nonzero entries fit and
    // the next one fails.
    if (quotient == 0) return true;
    if (count == std::ssize(entries.values)) {
      MessageFprintf(stderr, "\nDJCAL -- More storage neeeded for Jacobian\n");
      MessageFprintf(stderr, "\nIncrease LENPFAC\n");
      MessageFprintf(stderr, "\nStorage exceeded at (i,j)=(%d,%d)\n\n", row + 1, column + 1);
      return false;
    }
    entries.values[count] = quotient;
    entries.rows[count] = row;
    entries.columns[count++] = column;
    return true;
  };
  if (!DifferenceByGroups(point, band.lower, band.upper, matrix.values, work, incrementSize, evaluate, store)) {
    return std::nullopt;
  }
  // The matrix's own values were scratch for the differencing, so the entries waited in the
  // factors' space until now.
  COOCSR(count, entries, matrix);
  return evaluations;
}

// Reverse Cuthill-McKee, from the first unknown.
void DJREORD(const IluWork& work) {
  const std::size_t n = work.matrix.rows();
  WorkArray indices(work.factors.indices);
  // DPERM cannot permute rows in place, so it reads from a copy in the factors' space, which is
  // free until DJILU. The index space is at least 2n longer than the copy's columns, and the mask
  // takes n of that.
  const Csr copy{work.factors.values, indices.Take(work.matrix.columns.size()), work.factors.upperStarts};
  CSRCOPY(work.matrix, copy);

  const Subgraph graph{copy, indices.Take(n)};
  std::ranges::fill(graph.mask, graph.maskValue);
  work.oldNumbers[0] = 0;
  // The search starts again in each unconnected part, so all n unknowns get a place. Its level
  // starts need up to n + 1 of the 2n elements of integerWork.
  BFS(graph, 1, {}, {work.oldNumbers, work.integerWork});
  RVERSP(work.oldNumbers);
  // If the reversed order is 1, 2, 0, old unknown 1 becomes 0, and the new numbers are 2, 0, 1.
  for (int k = 0; k < copy.rows(); ++k) work.newNumbers[work.oldNumbers[k]] = k;
  DPERM(copy, work.matrix, work.newNumbers);
}

void Explain(IluStatus status) {
  const auto adviseMoreRoom = [] {
    MessageFprintf(stderr, "Increase value of LENPLUFAC if possible.\n");
    MessageFprintf(stderr, "Otherwhise decrease the value of LFILILUT.\n");
  };
  switch (status) {
    case IluStatus::wrongMatrix:
      MessageFprintf(stderr, "ierr=-1 --> Error. input matrix may be wrong.\n");
      MessageFprintf(stderr, "(The elimination process has generated a\n");
      MessageFprintf(stderr, "row in L or U with length > NEQ.\n");
      break;
    case IluStatus::lowerOverflow:
      MessageFprintf(stderr, "ierr=-2 --> Matrix L overflows.\n");
      adviseMoreRoom();
      break;
    case IluStatus::upperOverflow:
      MessageFprintf(stderr, "ierr=-3 --> Matrix U overflows.\n");
      adviseMoreRoom();
      break;
    case IluStatus::illegalFill:
      MessageFprintf(stderr, "ierr=-4 --> Illegal value for LFILILUT.\n");
      break;
    case IluStatus::zeroRow:
      MessageFprintf(stderr, "ierr=-5 --> Zero row encountered.\n");
      break;
    case IluStatus::done:
      break;
  }
}

IluStatus DJILU(const IluWork& work, const IluParameters& parameters) {
  const DropRule drop{parameters.LFILILUT, parameters.dropTolerance};
  IluStatus status = IluStatus::done;
  if (parameters.method == IluMethod::ILUT) {
    status = ILUT(work.matrix, drop, work.factors, work.realWork, work.integerWork);
  } else if (parameters.method == IluMethod::ILUTP) {
    const PivotRule anyColumn{parameters.permutationTolerance, work.matrix.rows()};
    status = ILUTP(work.matrix, drop, anyColumn, work.factors, work.realWork, work.integerWork, work.pivots);
  }
  if (status != IluStatus::done) {
    MessageFprintf(stderr, "\n\nDJILU -- Error return from %s:ierr=%d\n\n",
                   parameters.method == IluMethod::ILUT ? "ILUT" : "ILUTP", static_cast<int>(status));
    Explain(status);
  }
  return status;
}

// Does to a right-hand side what was done to the rows of P.
void ScaleAndReorder(const IluWork& work, std::span<double> b) {
  // The row factors go by the old row numbers, so scaling has to come before reordering. What is
  // switched off has an empty span, and DVPERM with an empty permutation leaves b as it is.
  if (!work.rowFactors.empty()) std::ranges::transform(b, work.rowFactors, b.begin(), std::multiplies{});
  DVPERM(b, work.newNumbers);
}

}  // namespace

// For 10 unknowns, LENPFAC = LENPLUFAC = 5 and ILUT without scaling or reordering, the real work
// is 50 + 100 + 10 = 160 and the integer work 31 + 50 + 200 = 281. The factor length counts twice
// among the integers because the scratch entries can reach beyond the arrays that are kept.
WorkLengths NeededIluWork(std::size_t neq, const IluParameters& parameters) {
  const std::size_t matrix = parameters.LENPFAC * neq;
  const std::size_t factors = parameters.LENPLUFAC * neq + matrix;
  const std::size_t permutations = parameters.reordering + (parameters.method == IluMethod::ILUTP ? 1 : 0);
  return {.real = matrix + factors + neq + parameters.rowScaling * neq,
          .integer = 3 * neq + 1 + matrix + 2 * factors + permutations * 2 * neq};
}

IluCheck DSPSETUP(int neq, WorkLengths available, const IluParameters& parameters) {
  // The parameters come first because the lengths are computed from them. A lack of real work is
  // reported before the integer work is looked at.
  if (const int error = FirstIllegalParameter(parameters); error != 0) return {error};
  const WorkLengths needed = NeededIluWork(neq, parameters);
  if (available.real < needed.real) return {30, {.real = needed.real}};
  return {available.integer < needed.integer ? 31 : 0, needed};
}

IluOutcome DJACILU(GlobalSystem& system, const DifferencePoint& point, std::span<const double> reciprocalWeights,
                   std::span<double> rightSide, std::span<double> work, std::span<double> wp, std::span<int> iwp,
                   IluParameters& parameters) {
  const IluWork ilu(point.y.size(), parameters, wp, iwp);
  const std::optional<int> evaluations =
      DJCAL(system, point, reciprocalWeights, parameters.band, work, ilu.matrix, ilu.entries);
  if (!evaluations) return {.error = 1, .stop = true};
  parameters.residualEvaluations += *evaluations;

  if (parameters.columnScaling == 1) {
    const double root = std::sqrt(static_cast<double>(point.y.size()));
    // With 4 unknowns and a reciprocal weight of 100, the column is multiplied by 2 / 100 = 0.02.
    // DPSOLILU later divides the solution by 100 / 2 = 50, which is the same factor.
    std::ranges::transform(reciprocalWeights, work.begin(), [root](double weight) { return root / weight; });
    AMUDIA(ilu.matrix, work, ilu.matrix);
  }
  if (parameters.rowScaling == 1) {
    if (const int row = ROSCAL(parameters.rowNorm, ilu.matrix, ilu.rowFactors, ilu.matrix); row != 0) return {row};
  }
  if (parameters.reordering == 1) DJREORD(ilu);
  if (parameters.jacobianOutput == 1) {
    ScaleAndReorder(ilu, rightSide);
    return {.error = 1, .stop = true};
  }
  const IluStatus status = DJILU(ilu, parameters);
  // Another step size changes P but not the room for its factors, so of the factorisation's errors
  // only the two overflows ask for a stop.
  return {static_cast<int>(status), status == IluStatus::lowerOverflow || status == IluStatus::upperOverflow};
}

void DPSOLILU(std::span<const double> weights, std::span<double> wp, std::span<int> iwp, std::span<double> b,
              const IluParameters& parameters) {
  const IluWork ilu(b.size(), parameters, wp, iwp);
  ScaleAndReorder(ilu, b);
  if (parameters.method == IluMethod::ILUT || parameters.method == IluMethod::ILUTP) LUSOL(b, b, ilu.factors);
  // The first half of the pivots sends each unknown of the factors back to its column before
  // pivoting; without ILUTP it is empty and nothing moves. The column exchanges were made last, so
  // they are undone first, then the reordering, then the column scaling.
  DVPERM(b, ilu.pivots.first(ilu.pivots.size() / 2));
  DVPERM(b, ilu.oldNumbers);
  if (parameters.columnScaling == 1) std::ranges::transform(b, weights, b.begin(), std::divides{});
}

}  // namespace qel
