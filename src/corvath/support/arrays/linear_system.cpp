/*
 * Solves dense systems in place: x comes in as the right-hand side and goes out as the solution.
 * After the size check, SolveAtRank factorises the matrix unless factors are stored, then solves
 * directly at full rank or through SolveMinimumNorm below it, where the residual decides whether
 * the result stands. The Factorization is the shared state: it carries the factors and rank from
 * one call to the next, and lends the vectors that keep the right-hand side and the residual.
 * solveLinearSystem adds the choice of tolerance and the report, and RealInverse calls it once per
 * row with the same factors.
 */
#include "corvath/support/arrays/linear_system.hpp"

#include <cfloat>
#include <cmath>
#include <string>
#include <utility>

#include "corvath/support/arrays/lapack.hpp"
#include "corvath/support/arrays/matrices.hpp"
#include "corvath/support/arrays/shape.hpp"
#include "corvath/support/runtime/message_output.hpp"
#include "corvath/support/text/print.hpp"

namespace corvath {
namespace {

// About 2.2e-9; the loose one is about 2.2e-5.
constexpr double defaultTolerance = 1e7 * DBL_EPSILON;
constexpr double looseTolerance = 1e11 * DBL_EPSILON;
constexpr std::size_t maxNameLength = 140;
constexpr int leastReportLevel = 80;

// The largest double counts as an overflow too.
bool IsFinite(double value) { return std::abs(value) < DBL_MAX; }

// A name of 140 characters stays whole; one of 141 is cut to 140 and becomes 143 long with its
// dots.
std::string ShortName(std::string_view name) {
  return std::string(name.substr(0, maxNameLength)) + (name.size() > maxNameLength ? "..." : "");
}

void LogComponent(const char* vector, const LinearSystem& system, std::size_t index, double value) {
  runtimeMessage(sprintfC("%s component %zu of system %d is %e", vector, index + 1, system.systemNumber, value));
}

// LAPACK ends the process for a bad size, if it notices one.
bool SizesAgree(const LinearSystem& system, std::size_t unknowns, const Factorization& factors) {
  // An empty span means that the optional vector was not given. cmp_equal compares the unsigned
  // size with the signed order by value, so a negative order cannot wrap round and match.
  const auto absentOrFits = [unknowns](const auto& vector) { return vector.empty() || vector.size() == unknowns; };
  const int order = system.a.order;
  return std::cmp_equal(unknowns, order) && factors.order() == order && system.a.leadingDimension >= order &&
         absentOrFits(system.reference) && absentOrFits(system.names);
}

// y -= A v; nothing for an absent v.
void SubtractProduct(std::span<double> y, const SquareMatrix& a, std::span<const double> v) {
  // dgemv_ forms alpha A v + beta y, here with alpha -1 and beta 1. The ones after v and y are
  // their strides, and the last is the length of "N".
  if (!v.empty()) dgemv_("N", a.order, a.order, -1, a.elements, a.leadingDimension, v.data(), 1, 1, y.data(), 1, 1);
}

// Logs the components that are not finite.
bool CheckSolution(const LinearSystem& system, std::span<const double> x) {
  // The loop runs to the end instead of stopping at the first bad component, so that the log names
  // them all; the verdict is taken afterwards.
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (IsFinite(x[i])) continue;
    if (system.names.empty()) {
      LogComponent("Solution", system, i, x[i]);
    } else {
      runtimeMessage(sprintfC("In system %d %s = %e", system.systemNumber, ShortName(system.names[i]).c_str(), x[i]));
    }
  }
  return std::ranges::all_of(x, IsFinite);
}

// Returns the residual, and leaves the right-hand side in the factorisation's kept vector.
std::span<const double> SolveMinimumNorm(const LinearSystem& system, std::span<double> x, Factorization& factors) {
  // At rank 0 the reference is dropped: the empty span turns both products with it and the final
  // shift into no-ops.
  const auto reference = factors.rank() > 0 ? system.reference : std::span<const double>();
  std::ranges::copy(x, factors.keptVector().begin());
  // With r the reference, this solves A d = b - A r for the shortest d, so that r + d is the
  // solution nearest to r. For x1 + x2 = 4 and r = (3, 0), the right-hand side becomes 1, d is
  // (0.5, 0.5) and the result (3.5, 0.5).
  SubtractProduct(x, system.a, reference);
  factors.Solve(x);

  const std::span<double> residual = factors.scratchVector();
  std::ranges::copy(factors.keptVector(), residual.begin());
  SubtractProduct(residual, system.a, reference);
  // x still holds d here, so the residual is b - A r - A d. Adding the reference to x before this
  // line would subtract A r twice.
  SubtractProduct(residual, system.a, x);
  for (std::size_t i = 0; i < reference.size(); ++i) x[i] += reference[i];
  return residual;
}

LinearResult SolveAtRank(const LinearSystem& system, std::span<double> x, double tolerance, Factorization& factors,
                         std::optional<int> forcedRank) {
  // A right-hand side that is not finite is logged, but does not stop the solve.
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (!IsFinite(x[i])) LogComponent("Rhs", system, i, x[i]);
  }
  // Stored factors leave machineRank at 0, which no rank is below, so the retry further down is
  // open only to a call that computed its own factors.
  const int machineRank = factors.stored() ? 0 : factors.Compute(system.a, system.options, tolerance, forcedRank);
  if (factors.rank() == system.a.order) {
    factors.Solve(x);
    // CheckSolution stands first so that it logs bad components even when neverReject overrides
    // its verdict.
    return CheckSolution(system, x) || system.neverReject ? LinearResult::solved : LinearResult::rejected;
  }

  const std::span<const double> residual = SolveMinimumNorm(system, x, factors);
  const auto tooLarge = [tolerance](double component) { return std::abs(component) > tolerance; };
  if (std::ranges::none_of(residual, tooLarge)) return LinearResult::minimumNorm;

  if (factors.rank() < machineRank) {  // the tolerance dropped columns that this right-hand side needs
    // x already holds the failed solution, so the right-hand side must be copied back before the
    // second attempt. If the tolerance gave rank 2 and Compute returned 3, that attempt asks for
    // rank 3.
    std::ranges::copy(factors.keptVector(), x.begin());
    factors.Forget();
    return SolveAtRank(system, x, tolerance, factors, machineRank);
  }
  for (std::size_t i = 0; i < residual.size(); ++i) {
    if (tooLarge(residual[i])) LogComponent("Residual", system, i, residual[i]);
  }
  return system.neverReject ? LinearResult::minimumNorm : LinearResult::rejected;
}

void ReportSingularity(const LinearSystem& system, std::span<const double> x, double time, bool rejected,
                       const Factorization& factors) {
  constexpr MessageLevel warning = MessageLevel::warning;
  const bool named = !system.names.empty();
  fixedRealMessage(
      warning,
      rejected ? "LINEAR SYSTEM OF EQUATIONS IS SINGULAR AT TIME = " : "... System of equations is singular at Time = ",
      time);
  fixedIntegerMessage(warning, "...    Linear system of equations number = ", system.systemNumber);
  fixedTextMessage(warning, named ? "... Variables which cannot be uniquely computed:"
                                  : "...    Variables X(i) which cannot be uniquely computed:");
  // Marked counts the unknowns from 0, the message from 1. Named unknowns are listed with their
  // values, others by number alone.
  for (int i = 0; i < system.a.order; ++i) {
    if (!factors.Marked(i)) continue;
    if (named) {
      fixedRealMessage(warning, ShortName(system.names[i]) + " = ", x[i]);
    } else {
      fixedIntegerInfo("...     ", i + 1);
    }
  }
  fixedTextMessage(warning, rejected ? "... NOT ACCEPTING SINCE TOO LARGE RESDIUAL"
                                     : "... Simulation continues with minimum norm solution.");
}

}  // namespace

LinearResult solveLinearSystemCore(const LinearSystem& system, std::span<double> x, double tolerance,
                                   Factorization& factors) {
  runtimeAssert(SizesAgree(system, x.size(), factors), "size(x)==n && lda>=n",
                "Sizes of the linear system do not match");
  // An empty system counts as solved and leaves the factors untouched.
  return x.empty() ? LinearResult::solved : SolveAtRank(system, x, tolerance, factors, std::nullopt);
}

bool solveLinearSystem(const LinearSystem& system, std::span<double> x, const SingularityReport& report,
                       Factorization& factors) {
  const LinearResult result =
      solveLinearSystemCore(system, x, system.looseTolerance ? looseTolerance : defaultTolerance, factors);
  const bool rejected = result == LinearResult::rejected;
  // This filters only accepted minimum-norm solutions: at level 79 they pass silently, while a
  // rejection is reported whatever the switch.
  const bool wanted = report.reportSwitch == 1 && report.reportLevel >= leastReportLevel;
  if (rejected || (result == LinearResult::minimumNorm && wanted)) {
    ReportSingularity(system, x, report.time, rejected, factors);
  }
  return !rejected;
}

// The solver reads by columns, and so sees the transpose: its solution for a unit vector is a row of the inverse.
RealArray RealInverse(RealArray a) {
  runtimeAssert(a.ndims() == 2, "A.ndims==2", "Can only invert matrices");
  runtimeAssert(a.dims[0] == a.dims[1], "A.dims[0]==A.dims[1]", "Can only invert square matrices");
  const int n = a.dims[0];
  // Each row starts as the unit vector that is its right-hand side, and the solver overwrites it
  // in place with the row of the inverse.
  const RealArray inverse = Identity<double>(n);

  constexpr FactorOptions options = {.revealRank = true, .equilibrate = true};
  const ScratchStorage scratch;
  // Shared by all n solves: the first stores the factors and the others reuse them, so the matrix
  // must not change inside the loop.
  Factorization factors(n, RealAlloc(Factorization::WorkSize(n)), IntegerAlloc(Factorization::IntegerWorkSize(n)));
  for (int i = 0; i < n; ++i) {
    const std::span<double> row = ArrayBlock(1, i, inverse).data;
    if (solveLinearSystemBasic(0, options, {a.data.data(), n, n}, row, {}, factors)) continue;
    // For the matrix (0) the residual is 1, so the solve is rejected; its row is then set to 0
    // explicitly, since x no longer holds anything useful.
    runtimeAssert(n == 1, "IError==0", "Inverse failed");
    row[0] = 0;
  }
  return inverse;
}

}  // namespace corvath
