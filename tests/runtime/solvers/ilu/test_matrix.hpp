// Small matrices, dense and in CSR form, for comparing a sparse routine with its dense equivalent.
#pragma once

#include <vector>

#include "runtime/solvers/ilu/csr.hpp"

namespace qel {

using Vector = std::vector<double>;
using Dense = std::vector<Vector>;  // by rows

inline Vector Times(const Dense& a, std::span<const double> x) {
  Vector product(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < x.size(); ++j) product[i] += a[i][j] * x[j];
  }
  return product;
}

// Convection and diffusion on a square grid: five points, not symmetric.
inline Dense GridMatrix(int side) {
  const int n = side * side;
  Dense a(n, Vector(n));
  for (int i = 0; i < n; ++i) {
    a[i][i] = 4 + 0.1 * i;
    if (i % side > 0) a[i][i - 1] = -1.5;
    if (i % side < side - 1) a[i][i + 1] = -0.5;
    if (i >= side) a[i][i - side] = -1.25;
    if (i + side < n) a[i][i + side] = -0.75;
  }
  return a;
}

struct OwnedCsr {
  OwnedCsr(int rows, int capacity) : values(capacity), columns(capacity), rowStarts(rows + 1) {}

  explicit OwnedCsr(const Dense& a) : rowStarts{0} {
    for (const Vector& row : a) {
      for (int j = 0; j < std::ssize(row); ++j) {
        if (row[j] == 0) continue;
        values.push_back(row[j]);
        columns.push_back(j);
      }
      rowStarts.push_back(static_cast<int>(values.size()));
    }
  }

  Csr view() { return {values, columns, rowStarts}; }

  Dense dense(int columnCount) {
    Dense a(rowStarts.size() - 1, Vector(columnCount));
    for (int i = 0; i < view().rows(); ++i) {
      for (const int k : view().positions(i)) a[i][columns[k]] += values[k];
    }
    return a;
  }

  Vector values;
  std::vector<int> columns;
  std::vector<int> rowStarts;
};

}  // namespace qel
