// The level-1 BLAS over spans. A routine with two vectors works on as many elements as its first one has.
#pragma once

#include <span>

extern "C" {
void daxpy_(const int* n, const double* a, const double* x, const int* incx, double* y, const int* incy);
void dscal_(const int* n, const double* a, double* x, const int* incx);
double ddot_(const int* n, const double* x, const int* incx, const double* y, const int* incy);
double dasum_(const int* n, const double* x, const int* incx);
double dnrm2_(const int* n, const double* x, const int* incx);
int idamax_(const int* n, const double* x, const int* incx);
}

namespace qel::blas {

inline constexpr int contiguous = 1;

// y += a x
inline void Axpy(double a, std::span<const double> x, std::span<double> y) {
  const int n = static_cast<int>(x.size());
  daxpy_(&n, &a, x.data(), &contiguous, y.data(), &contiguous);
}

// x *= a
inline void Scale(double a, std::span<double> x) {
  const int n = static_cast<int>(x.size());
  dscal_(&n, &a, x.data(), &contiguous);
}

inline double Dot(std::span<const double> x, std::span<const double> y) {
  const int n = static_cast<int>(x.size());
  return ddot_(&n, x.data(), &contiguous, y.data(), &contiguous);
}

// The 1-norm.
inline double AbsSum(std::span<const double> x) {
  const int n = static_cast<int>(x.size());
  return dasum_(&n, x.data(), &contiguous);
}

// The Euclidean norm.
inline double Norm(std::span<const double> x) {
  const int n = static_cast<int>(x.size());
  return dnrm2_(&n, x.data(), &contiguous);
}

// The index, from 0, of the first element of largest magnitude in a vector that is not empty.
inline int IndexOfLargest(std::span<const double> x) {
  const int n = static_cast<int>(x.size());
  return idamax_(&n, x.data(), &contiguous) - 1;
}

}  // namespace qel::blas
