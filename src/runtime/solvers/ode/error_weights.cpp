/*
 * Turns error tolerances into reciprocal weights, so that an error times its weight is 1 at the
 * limit of what is allowed.
 */
#include "runtime/solvers/ode/error_weights.hpp"

#include "runtime/core/exit.hpp"
#include "runtime/core/messages.hpp"

namespace qel {

void ewset(std::span<const double> relative, std::span<const double> absolute, std::span<const double> y,
           std::span<double> weights, bool tight, double time) {
  const double loosest = tight ? 1e-10 : HUGE_VAL;
  for (int i = 0; i < std::ssize(y); ++i) {
    // Tolerances of 1e-6 absolute and 1e-4 relative allow 0.010001 at y = 100, a weight of about
    // 99.99. With an absolute tolerance of 0, an unknown at 0 ends the program below.
    const double tolerated = std::min(absolute[i], loosest) + std::min(relative[i], loosest) * std::abs(y[i]);
    if (tolerated <= 0) {
      MessageFprintf(stderr, "\n\nError detected in ewset at time %g.\n", time);
      MessageFprintf(stderr, "Illegal value of ewt(%d)=%25.14e\n\n", i, tolerated);
      SystemExit(1);
    }
    weights[i] = 1 / tolerated;
  }
}

}  // namespace qel
