// The root of a scalar function within a bracket on which it changes sign. The search takes quadratic steps, and falls
// back on regula falsi and then on bisection when the bracket stops shrinking.
#pragma once

#include <functional>

namespace qel {

using ScalarFunction = std::function<double(double)>;

struct Root {
  double x;  // after a failure, the last estimate
  bool ok;   // a failure has printed its reason
};

// The ends may come in either order. The estimate is the first point tried if it lies between them.
Root nlsolv(double xl, double estimate, double xr, const ScalarFunction& f, int maxIterations);

// The same for a caller that has the values at the ends, and vouches that xl < xr and that their signs differ.
Root nlsolvb(double xl, double estimate, double xr, double fl, double fr, const ScalarFunction& f, int maxIterations);

}  // namespace qel
