/*
 * Solves tridiagonal systems in place by elimination down the rows and substitution back up. The
 * cyclic solver carries the coupling to the last unknown along as an extra column. The sweeping
 * solver instead repeats the plain one on fresh copies, with the terms that close the cycle moved
 * to the right sides.
 */
#include "runtime/data/splines/tridiagonal.hpp"

#include <utility>

namespace qel {

void SolveTridiagonal(TridiagonalSystem& rows) {
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const double factor = rows[i].sub / rows[i - 1].diagonal;
    rows[i].diagonal -= factor * rows[i - 1].super;
    rows[i].rhs -= factor * rows[i - 1].rhs;
  }
  rows.back().rhs /= rows.back().diagonal;
  for (std::size_t i = rows.size() - 1; i-- > 0;) {
    rows[i].rhs = (rows[i].rhs - rows[i].super * rows[i + 1].rhs) / rows[i].diagonal;
  }
}

// Once a row is reached by the elimination, its sub holds the border: its coupling to the last unknown.
void SolveSymCyclicTridiagonal(TridiagonalSystem& rows) {
  const std::size_t inner = rows.size() - 1;
  TridiagonalRow& last = rows.back();
  for (std::size_t i = 0; i < inner; ++i) {
    TridiagonalRow& row = rows[i];
    if (i + 1 == inner) {
      // This row meets the last unknown through both super and the border. They are merged in sub,
      // and super becomes zero so that the back substitution does not subtract the coupling twice.
      row.sub += std::exchange(row.super, 0);
    } else {
      const double factor = row.super / row.diagonal;
      rows[i + 1].sub = -factor * row.sub;
      rows[i + 1].diagonal -= factor * row.super;
      rows[i + 1].rhs -= factor * row.rhs;
    }
    const double factor = row.sub / row.diagonal;
    last.diagonal -= factor * row.sub;
    last.rhs -= factor * row.rhs;
  }
  last.rhs /= last.diagonal;
  for (std::size_t i = inner; i-- > 0;) {
    rows[i].rhs = (rows[i].rhs - rows[i].super * rows[i + 1].rhs - rows[i].sub * last.rhs) / rows[i].diagonal;
  }
}

void modthomas(TridiagonalSystem& rows) {
  constexpr int sweeps = 15;
  const TridiagonalSystem given = rows;
  const std::size_t beforeLast = rows.size() - 2;
  double firstCoupling = given.front().sub;
  double lastCoupling = given.back().super;
  for (int sweep = 0; sweep < sweeps; ++sweep) {
    rows = given;
    rows.front().rhs -= firstCoupling;
    rows.back().rhs -= lastCoupling;
    SolveTridiagonal(rows);
    // The point before the first row is the one before the last, and the point after the last row
    // is row 1. Their products with the new solution replace the estimates for the next sweep.
    firstCoupling = given[beforeLast].super * rows[beforeLast].rhs;
    lastCoupling = given[1].sub * rows[1].rhs;
  }
}

}  // namespace qel
