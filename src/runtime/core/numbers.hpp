// Small arithmetic about rounding, powers and bad numbers.
#pragma once

#include <cmath>
#include <limits>
#include <span>

namespace qel {

// The distance from 1 to the next double.
constexpr double getmacheps() { return std::numeric_limits<double>::epsilon(); }

// The double next to a in the direction of b; the one above if they are equal.
inline double nextnum(double a, double b) { return std::nextafter(a, b < a ? -HUGE_VAL : HUGE_VAL); }

inline bool IsBadNumber(double x) { return !std::isfinite(x); }

// The position, counted from 1, of the first value that is infinite or not a number; 0 if all are finite.
inline int FirstBadNumber(std::span<const double> values) {
  for (int i = 0; i < std::ssize(values); ++i) {
    if (IsBadNumber(values[i])) return i + 1;
  }
  return 0;
}

// Towards zero, and defined for every double: the nearest int for one out of range, and 0 for NaN.
int TruncateToInt(double x);

inline double qel_pow_dd(double x, double y) { return x == 0 && y > 0 ? 0 : std::pow(x, y); }

// By repeated squaring.
double PowDoubleInt(double x, int n);

// Whether the n-th part of the difference is lost when it is added to a.
inline bool WithinRounding(double a, double b, int n) { return a + (a - b) / n == a; }

// One hundred units in the last place of the larger of the two.
double RoundingDistance(double a, double b);

// a - b, or 0 where that is less than their rounding distance.
double DiffBeyondRounding(double a, double b);

// These compare the elements whose mask is not 0: in single precision, and to 1e-6 relative plus 1e-12 absolute.
bool StatesEqualSingle(std::span<const double> x, std::span<const double> y, std::span<const int> mask);
bool StatesClose(std::span<const double> x, std::span<const double> y, std::span<const int> mask);

}  // namespace qel
