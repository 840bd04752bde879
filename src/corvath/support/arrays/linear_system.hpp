// Dense linear systems A x = b, singular ones included, and the inverse of a matrix.
//
// These call LAPACK's drivers, which a unit cannot link: they are a library of their own.
#pragma once

#include <span>

#include "corvath/support/arrays/array.hpp"
#include "corvath/support/arrays/factorization.hpp"

namespace corvath {

struct LinearSystem {
  int systemNumber = 0;  // for messages
  SquareMatrix a;
  FactorOptions options;

  // Optional. Below full rank, the solution is the one nearest to the reference instead of to 0.
  std::span<const double> reference;
  std::span<const char* const> names;  // of the unknowns, for messages

  bool looseTolerance = false;  // 1e11 instead of 1e7 times the machine precision
  bool neverReject = false;     // findings are only logged
};

enum class LinearResult {
  solved,
  minimumNorm,  // the matrix is singular, but the residual is within the tolerance
  rejected,     // it is not, or the solution is not finite
};

// Replaces the right-hand side x by the solution, factorising only if no factors are stored. The one tolerance bounds
// the reciprocal condition, the rank decision and each component of the residual.
LinearResult solveLinearSystemCore(const LinearSystem& system, std::span<double> x, double tolerance,
                                   Factorization& factors);

// A singular system that can be solved is reported only with switch 1 at level 80 or more.
struct SingularityReport {
  double time = 0;
  int reportSwitch = 0;
  int reportLevel = 0;
};

// Solves, and reports a singular system with the unknowns that it leaves open. False if the solution is rejected.
[[nodiscard]] bool solveLinearSystem(const LinearSystem& system, std::span<double> x, const SingularityReport& report,
                                     Factorization& factors);

[[nodiscard]] inline bool solveLinearSystemBasic(int systemNumber, FactorOptions options, const SquareMatrix& a,
                                                 std::span<double> x, const SingularityReport& report,
                                                 Factorization& factors) {
  return solveLinearSystem({systemNumber, a, options}, x, report, factors);
}

// A singular matrix is a runtime error, but the inverse of (0) is (0).
RealArray RealInverse(RealArray a);

}  // namespace corvath
