/*
 * Converts, raises and compares doubles with explicit rules for rounding and range. The two state
 * comparisons share one masked loop and differ only in their test, while DiffBeyondRounding takes
 * its threshold from RoundingDistance.
 */
#include "runtime/core/numbers.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace qel {
namespace {

// Squares while the exponent fits, then recurses on what is left: for n = 13 it multiplies x^8 by
// the result for 5, which is x^4 times x. n must be at least 1.
double PositivePower(double x, std::int64_t n) {
  double power = x;
  std::int64_t reached = 1;
  for (; 2 * reached <= n; reached *= 2) power *= power;
  return reached == n ? power : power * PositivePower(x, n - reached);
}

template <class Alike>
bool AllAlike(std::span<const double> x, std::span<const double> y, std::span<const int> mask, Alike alike) {
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (mask[i] != 0 && !alike(x[i], y[i])) return false;
  }
  return true;
}

}  // namespace

// Converting NaN to int is undefined and clamp would let it through, so it is tested first.
int TruncateToInt(double x) { return std::isnan(x) ? 0 : static_cast<int>(std::clamp<double>(x, INT_MIN, INT_MAX)); }

double PowDoubleInt(double x, int n) {
  if (n == 0) return 1;
  // The exponent is widened before the sign changes, because -INT_MIN does not fit an int.
  return n > 0 ? PositivePower(x, n) : 1 / PositivePower(x, -std::int64_t{n});
}

double RoundingDistance(double a, double b) {
  const double larger = std::max(std::abs(a), std::abs(b));
  // For a larger magnitude of 1 this is 100 times 2^-52, about 2.2e-14.
  return (nextnum(larger, HUGE_VAL) - larger) * 100;
}

double DiffBeyondRounding(double a, double b) {
  const double difference = a - b;
  return RoundingDistance(a, b) > std::abs(difference) ? 0 : difference;
}

bool StatesEqualSingle(std::span<const double> x, std::span<const double> y, std::span<const int> mask) {
  return AllAlike(x, y, mask, [](double a, double b) { return static_cast<float>(a) == static_cast<float>(b); });
}

bool StatesClose(std::span<const double> x, std::span<const double> y, std::span<const int> mask) {
  // The relative part is measured on x alone, so swapping x and y can change a borderline result.
  return AllAlike(x, y, mask, [](double a, double b) { return std::abs(a - b) <= 1e-6 * std::abs(a) + 1e-12; });
}

}  // namespace qel
