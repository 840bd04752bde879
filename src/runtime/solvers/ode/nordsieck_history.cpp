/*
 * Keeps a Taylor polynomial, scaled by the step, up to date in place and evaluates it. A forward
 * shift of the origin predicts, the corrections of an accepted step are then added block by block,
 * and a backward shift undoes a prediction. The blocks carry powers of the step, so a new step
 * size must be multiplied into them too.
 */
#include "runtime/solvers/ode/nordsieck_history.hpp"

#include <algorithm>

#include "runtime/core/messages.hpp"
#include "runtime/core/numbers.hpp"

namespace qel {
namespace {

// j (j - 1) ... (j - k + 1): what differentiating s^j k times brings down.
double FallingFactorial(int j, int k) {
  double product = 1;
  for (int i = 0; i < k; ++i) product *= j - i;
  return product;
}

}  // namespace

// The product with Pascal's triangle, by repeated addition of each block to the one before it.
void NordsieckHistory::ShiftOrigin(double direction) {
  const std::size_t end = order * unknowns;
  for (int first = order - 1; first >= 0; --first) {
    // The index must ascend, so that a block is added before this pass changes it. At order 2 the
    // passes give z1 + z2, then z0 + z1 + z2 and z1 + 2 z2.
    for (std::size_t i = first * unknowns; i < end; ++i) array[i] += direction * array[i + unknowns];
  }
}

void NordsieckHistory::Correct(const MethodCoefficients& method, std::span<const double> corrections) {
  for (int j = 0; j <= order; ++j) {
    const std::span<double> block = (*this)[j];
    for (std::size_t i = 0; i < unknowns; ++i) block[i] += method.l[j] * corrections[i];
  }
}

void NordsieckHistory::RaiseOrder(const MethodCoefficients& method, std::span<const double> corrections) {
  const double factor = method.l[order] / (order + 1);
  std::ranges::transform(corrections, (*this)[++order].begin(), [factor](double e) { return e * factor; });
}

void NordsieckHistory::Rescale(double ratio) {
  double power = 1;
  for (int j = 1; j <= order; ++j) {
    power *= ratio;
    for (double& element : (*this)[j]) element *= power;
  }
  step *= ratio;
}

bool intdy(const NordsieckHistory& history, double t, int k, std::span<double> out) {
  if (k < 0 || k > history.order) {
    MessageFprintf(stderr, "\n\nIllegal value of k (%d) in function intdy\n\n", k);
    return false;
  }
  const double s = (t - history.time) / history.step;
  const double unscale = k == 0 ? 1 : PowDoubleInt(history.step, -k);
  for (std::size_t i = 0; i < history.unknowns; ++i) {
    double sum = 0;
    // Horner's rule: for k = 1 at order 2 the sum is 2 z2, then z1 + 2 s z2, and dividing by h
    // gives the derivative.
    for (int j = history.order; j >= k; --j) sum = FallingFactorial(j, k) * history[j][i] + s * sum;
    out[i] = sum * unscale;
  }
  return true;
}

}  // namespace qel
