/*
 * Copies a matrix of either storage kind into a full array and hands it to LAPACK's dgeevx, then
 * joins the separate real and imaginary parts into complex numbers.
 */
#include "runtime/solvers/analysis/eigenvalues.hpp"

#include <cstddef>

#include "runtime/core/numbers.hpp"

// The last four arguments are the lengths of the strings.
extern "C" void dgeevx_(const char* balanc, const char* jobvl, const char* jobvr, const char* sense, const int* n,
                        double* a, const int* lda, double* wr, double* wi, double* vl, const int* ldvl, double* vr,
                        const int* ldvr, int* ilo, int* ihi, double* scale, double* abnrm, double* rconde,
                        double* rcondv, double* work, const int* lwork, int* iwork, int* info, std::size_t, std::size_t,
                        std::size_t, std::size_t);

namespace qel {

std::optional<std::vector<std::complex<double>>> Eigenvalues(const SparseMatrix& matrix) {
  const int n = matrix.ncols;
  const std::size_t order = n;
  std::vector<double> a(order * order);
  SparseMatrixToArray(matrix, a);
  // LAPACK may answer such a matrix by ending the process.
  if (FirstBadNumber(a) != 0) return std::nullopt;

  // This is the least workspace dgeevx accepts when it estimates the conditions of the right
  // eigenvectors.
  const int workLength = n * (n + 6);
  std::vector<double> real(order), imaginary(order), vectors(a.size()), scale(order), valueConditions(order),
      vectorConditions(order), work(workLength);
  std::vector<int> integerWork(2 * order);
  int low = 0, high = 0, info = 0;
  double norm = 0;
  // The options ask for no balancing, no left eigenvectors, right eigenvectors and their condition
  // numbers. Since left vectors are not computed, that argument is not referenced and can share
  // the buffer of the right ones. The array a is overwritten, which is harmless as it is a local
  // copy.
  dgeevx_("N", "N", "V", "V", &n, a.data(), &n, real.data(), imaginary.data(), vectors.data(), &n, vectors.data(), &n,
          &low, &high, scale.data(), &norm, valueConditions.data(), vectorConditions.data(), work.data(), &workLength,
          integerWork.data(), &info, 1, 1, 1, 1);
  // A positive value means that the QR iteration failed, a negative one that an argument was
  // rejected.
  if (info != 0) return std::nullopt;

  std::vector<std::complex<double>> eigenvalues(order);
  for (std::size_t i = 0; i < order; ++i) eigenvalues[i] = {real[i], imaginary[i]};
  return eigenvalues;
}

}  // namespace qel
