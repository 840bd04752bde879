// What DASSL shares with the search for starting values: weights and norms, the evaluation of the residual, the
// iteration matrix, and a first estimate of y'. A weight is the error tolerated in its unknown.
#pragma once

#include <span>
#include <vector>

#include "runtime/core/global_system.hpp"
#include "runtime/linalg/sparse_matrix.hpp"
#include "runtime/solvers/dae/bdf_work.hpp"
#include "runtime/solvers/difference_matrix.hpp"

namespace qel {

struct DasslWork : BdfWork {
  // The words with names. A banded matrix and its pivots come after them.
  static constexpr std::size_t realWords = 40;
  static constexpr std::size_t integerWords = 20;

  DasslWork(std::span<double> reals, std::span<int> integers) : BdfWork{reals, integers, 10} {}

  int& matrixLength = iwork[15];
  std::span<double> band = rwork.subspan(realWords);
  std::span<int> pivots = iwork.subspan(integerWords);
};

struct Tolerances {
  std::span<const double> relative;
  std::span<const double> absolute;

  double WeightOf(std::size_t unknown, double value) const {
    return relative[unknown] * std::abs(value) + absolute[unknown];
  }
};

void ddawts(const Tolerances& tolerances, std::span<const double> y, std::span<double> weights);

// The root mean square of v over the weights, for the unknowns that count; 0 if none does.
double WeightedNorm(std::span<const double> v, std::span<const double> weights, auto counts) {
  double sum = 0;
  int count = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!counts(i)) continue;
    const double ratio = v[i] / weights[i];
    sum += ratio * ratio;
    ++count;
  }
  return count == 0 ? 0 : std::sqrt(sum / count);
}

double ddanrm(std::span<const double> v, std::span<const double> weights);
// Without the unknowns whose mask is not 0. An empty mask leaves none out.
double MaskedNorm(std::span<const double> v, std::span<const double> weights, std::span<const int> mask);

// Under minimal handling the branches run free, on a copy of y, and only a state that the model moves counts as a
// discontinuity. Kept in a slot of the system; myaini switches it on.
struct MinimalDisconHandling {
  bool on = false;
  std::vector<double> unknowns;
};

// The residual. Gives what the model reports.
CallFlag evalfunc(GlobalSystem& system, double t, std::span<double> y, std::span<double> yp,
                  std::span<double> residuals, CallFlag flag);

// Makes and factors the iteration matrix, in a or in the work's band as the matrix type says. False if it is singular.
// A Jacobian of the caller's own cannot be had: those types are fatal.
bool ddajac(GlobalSystem& system, SparseMatrix& a, const DifferencePoint& point, std::span<const double> weights,
            std::span<double> scratch, const DasslWork& work);

// Overwrites v with the solution for that right-hand side.
void ddaslv(const SparseMatrix& a, std::span<double> v, const DasslWork& work);

// y and y' after one backward Euler step from t, which makes y' consistent to first order. The step is halved while the
// matrix is singular. The weights are updated and the residuals are scratch. After a failure the results are y and y'.
DaeStatus ddaini(GlobalSystem& system, SparseMatrix& a, double t, std::span<const double> y, std::span<const double> yp,
                 std::span<double> yOut, std::span<double> ypOut, double& step, std::span<double> weights,
                 std::span<double> residuals, const DasslWork& work, double minStep, bool nonNegative,
                 const Tolerances& tolerances);

}  // namespace qel
