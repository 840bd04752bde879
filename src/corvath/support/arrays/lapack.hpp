// The LAPACK and BLAS routines of the linear-system solver. Each text argument has its length appended, as Fortran's
// calling convention wants.
#pragma once

#include <cstddef>

extern "C" {

// Scalars go by reference, since Fortran expects addresses; a const reference also binds to a
// literal such as the -1 in SubtractProduct. Matrices are stored by columns: element (i, j),
// counted from 0, lies at a[i + j * lda].
void dgeequ_(const int& m, const int& n, const double* a, const int& lda, double* r, double* c, double& rowcnd,
             double& colcnd, double& amax, int& info);
// The scaling overwrites a, and equed tells whether rows, columns or both were scaled, so a later
// solve has to treat its right-hand side and solution to match.
void dlaqge_(const int& m, const int& n, double* a, const int& lda, const double* r, const double* c,
             const double& rowcnd, const double& colcnd, const double& amax, char& equed, std::size_t);
double dlange_(const char* norm, const int& m, const int& n, const double* a, const int& lda, double* work,
               std::size_t);

// A positive info means an exactly zero pivot: the factors are complete, but a solve with them
// would divide by zero.
void dgetrf_(const int& m, const int& n, double* a, const int& lda, int* ipiv, int& info);
// anorm belongs to the matrix before dgetrf_ overwrites it with its factors, so dlange_ has to run
// first.
void dgecon_(const char* norm, const int& n, const double* a, const int& lda, const double& anorm, double& rcond,
             double* work, int* iwork, int& info, std::size_t);
void dgetrs_(const char* trans, const int& n, const int& nrhs, const double* a, const int& lda, const int* ipiv,
             double* b, const int& ldb, int& info, std::size_t);

// A nonzero jpvt entry moves its column to the front, so entries not cleared beforehand restrict
// the pivoting.
void dgeqpf_(const int& m, const int& n, double* a, const int& lda, int* jpvt, double* tau, double* work, int& info);
void dlaic1_(const int& job, const int& j, const double* x, const double& sest, const double* w, const double& gamma,
             double& sestpr, double& s, double& c);
void dtzrqf_(const int& m, const int& n, double* a, const int& lda, double* tau, int& info);
void dorm2r_(const char* side, const char* trans, const int& m, const int& n, const int& k, double* a, const int& lda,
             const double* tau, double* c, const int& ldc, double* work, int& info, std::size_t, std::size_t);
void dlatzm_(const char* side, const int& m, const int& n, const double* v, const int& incv, const double& tau,
             double* c1, double* c2, const int& ldc, double* work, std::size_t);

void dtrsm_(const char* side, const char* uplo, const char* transa, const char* diag, const int& m, const int& n,
            const double& alpha, const double* a, const int& lda, double* b, const int& ldb, std::size_t, std::size_t,
            std::size_t, std::size_t);
void dgemv_(const char* trans, const int& m, const int& n, const double& alpha, const double* a, const int& lda,
            const double* x, const int& incx, const double& beta, double* y, const int& incy, std::size_t);
}
