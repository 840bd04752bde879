// The coefficients of the Adams and BDF methods in Nordsieck form, worked out at compile time.
#pragma once

#include <array>

#include "runtime/solvers/step_support.hpp"

namespace qel {

enum class Method { adams, bdf };

inline constexpr int maxAdamsOrder = 12;

constexpr int MaxOrder(Method method) { return method == Method::adams ? maxAdamsOrder : maxBdfOrder; }

// One method at one order q. With e the correction of a step and Z the history, the local error is |e| / errorDivisor.
struct MethodCoefficients {
  std::array<double, maxAdamsOrder + 1> l;  // an accepted step adds l[j] e to Z[j]
  double errorDivisor;
  double lowerOrderDivisor;   // the error at order q - 1 is |Z[q]| over this
  double higherOrderDivisor;  // the error at order q + 1 is |e - previous e| over this
};

namespace coefficients {

using Polynomial = std::array<double, maxAdamsOrder + 1>;  // ascending powers

constexpr double Factorial(int n) { return n <= 1 ? 1 : n * Factorial(n - 1); }

// (x + 1)(x + 2) ... (x + count)
constexpr Polynomial RisingProduct(int count) {
  Polynomial p{1};
  for (int i = 1; i <= count; ++i) {
    for (int power = i; power > 0; --power) p[power] = p[power - 1] + i * p[power];
    p[0] *= i;
  }
  return p;
}

// The integral of x^shift p(x) from -1 to 0.
constexpr double IntegralOverLastStep(const Polynomial& p, int shift) {
  double sum = 0;
  for (int power = shift; const double coefficient : p) {
    sum += (power % 2 == 0 ? coefficient : -coefficient) / (power + 1);
    ++power;
  }
  return sum;
}

constexpr double AdamsErrorDivisor(int q) { return Factorial(q) / -IntegralOverLastStep(RisingProduct(q - 1), 1); }

constexpr MethodCoefficients Adams(int q) {
  const Polynomial p = RisingProduct(q - 1);
  MethodCoefficients method{.errorDivisor = AdamsErrorDivisor(q),
                            .lowerOrderDivisor = q > 1 ? AdamsErrorDivisor(q - 1) / Factorial(q) : 0,
                            .higherOrderDivisor = AdamsErrorDivisor(q + 1)};
  method.l[0] = IntegralOverLastStep(p, 0) / Factorial(q - 1);
  for (int j = 1; j <= q; ++j) method.l[j] = p[j - 1] / j / Factorial(q - 1);
  return method;
}

constexpr MethodCoefficients Bdf(int q) {
  const Polynomial p = RisingProduct(q);
  const double l0 = p[0] / p[1];
  MethodCoefficients method{
      .errorDivisor = (q + 1) / l0, .lowerOrderDivisor = 1 / Factorial(q - 1), .higherOrderDivisor = (q + 2) / l0};
  for (int j = 0; j <= q; ++j) method.l[j] = p[j] / p[1];
  return method;
}

template <int orders>
constexpr auto Tabulate(MethodCoefficients (*method)(int)) {
  std::array<MethodCoefficients, orders> table{};
  for (int q = 1; q <= orders; ++q) table[q - 1] = method(q);
  return table;
}

inline constexpr auto adams = Tabulate<maxAdamsOrder>(Adams);
inline constexpr auto bdf = Tabulate<maxBdfOrder>(Bdf);

}  // namespace coefficients

constexpr const MethodCoefficients& cfode(Method method, int order) {
  return method == Method::adams ? coefficients::adams[order - 1] : coefficients::bdf[order - 1];
}

}  // namespace qel
