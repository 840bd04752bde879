// Views of a sparse matrix in compressed sparse row (CSR) and coordinate form, over arrays that the caller owns.
//
// The kernels of this folder allocate nothing. They count rows, columns and positions from 0, except that an error
// code names a row from 1. A result's arrays may be longer than it needs, and one that is given empty is not wanted: a
// result without values gets the structure alone.
#pragma once

#include <ranges>
#include <span>

namespace qel {

// Row i holds the positions from rowStarts[i] up to rowStarts[i + 1], in any order of columns.
template <class Real, class Index>
struct BasicCsr {
  std::span<Real> values;
  std::span<Index> columns;
  std::span<Index> rowStarts;

  int rows() const { return static_cast<int>(rowStarts.size()) - 1; }
  int nonzeros() const { return rowStarts.back(); }
  auto positions(int row) const { return std::views::iota(rowStarts[row], rowStarts[row + 1]); }

  operator BasicCsr<const double, const int>() const { return {values, columns, rowStarts}; }

  void Put(int position, int column, double value) const {
    columns[position] = column;
    if (!values.empty()) values[position] = value;
  }
  double ValueAt(int position) const { return values.empty() ? 0 : values[position]; }
};

using Csr = BasicCsr<double, int>;
using ConstCsr = BasicCsr<const double, const int>;

// Entries in any order.
struct Coordinates {
  std::span<double> values;
  std::span<int> rows;
  std::span<int> columns;
};

}  // namespace qel
