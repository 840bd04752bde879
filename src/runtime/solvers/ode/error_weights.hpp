// How the solver measures a vector against the tolerances.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>

namespace qel {

// The largest element in units of its tolerated error.
inline double vmnorm(std::span<const double> v, std::span<const double> weights) {
  double norm = 0;
  for (std::size_t i = 0; i < v.size(); ++i) norm = std::max(norm, std::abs(v[i]) * weights[i]);
  return norm;
}

// weights = 1 / (absolute + relative |y|), with neither tolerance above 1e-10 if tight. A tolerated error that is not
// positive is fatal; the time is for its message.
void ewset(std::span<const double> relative, std::span<const double> absolute, std::span<const double> y,
           std::span<double> weights, bool tight, double time);

}  // namespace qel
