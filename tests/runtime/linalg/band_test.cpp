/*
 * Checks the band LU routines against a dense solve of the same system, then the report of a
 * singular column and the settings that control messages.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runtime/linalg/band_lu.hpp"
#include "runtime/linalg/dense_lu.hpp"
#include "runtime/linalg/solver_support.hpp"

namespace qel {
namespace {

constexpr int order = 9;

// The diagonal is weak, so that rows are exchanged.
double Element(int row, int column) { return std::sin(1 + 3 * row + 7 * column * column) * (row == column ? 0.6 : 1); }

TEST(BandLu, AgreesWithTheDenseSolveAlsoTransposed) {
  for (const auto& [lower, upper] : {std::pair{2, 1}, {1, 3}, {0, 0}, {8, 8}}) {
    for (const Transpose transpose : {Transpose::no, Transpose::yes}) {
      // The NaN fill lets a read of a cell outside the band spoil the solution and fail the
      // comparison. The second `lower` in the size is room for what row exchanges bring in: widths
      // 2 and 1 take 6 rows instead of 4.
      std::vector<double> storage((2 * lower + upper + 1) * order, NAN), dense(order * order), b(order), x(order);
      const BandMatrix band{storage, order, lower, upper};
      for (int c = 0; c < order; ++c) {
        b[c] = c - 2.5;
        for (int r = std::max(0, c - upper); r <= std::min(order - 1, c + lower); ++r) {
          // Dense storage goes by columns, so exchanging the indices stores the transpose, and
          // matsol solves the same system as DGBSL does with this flag.
          dense[transpose == Transpose::no ? c * order + r : r * order + c] = band(r, c) = Element(r, c);
        }
      }
      std::vector<int> pivots(order);
      ASSERT_TRUE(matsol(dense, b, x));
      ASSERT_EQ(DGBFA(band, pivots), 0);
      DGBSL(band, pivots, b, transpose);
      for (int i = 0; i < order; ++i) EXPECT_NEAR(b[i], x[i], 1e-12 * (1 + std::abs(x[i])));
    }
  }
}

TEST(BandLu, NamesAZeroColumn) {
  std::vector<double> storage(4 * 3);
  const BandMatrix band{storage, 3, 1, 1};
  band(0, 0) = band(2, 2) = 1;
  std::vector<int> pivots(3);
  // The middle column has index 1 but is reported as 2, because the result counts from one.
  EXPECT_EQ(DGBFA(band, pivots), 2);
}

TEST(SolverSupport, GivesTheRoundoffAndIgnoresSenselessSettings) {
  EXPECT_EQ(DUMACH(), 0x1p-52);
  MessageControl control;
  // Unit 0 and flag 2 are ignored, so 6 and 1 stay in force; flag 0 further down is valid.
  XSETUN(control, 0);
  XSETF(control, 2);
  EXPECT_EQ(IXSAV(control, MessageSetting::unit), 6);
  EXPECT_EQ(IXSAV(control, MessageSetting::printFlag), 1);
  XSETUN(control, 9);
  XSETF(control, 0);
  EXPECT_EQ(IXSAV(control, MessageSetting::unit), 9);
  EXPECT_EQ(IXSAV(control, MessageSetting::printFlag), 0);
}

}  // namespace
}  // namespace qel
