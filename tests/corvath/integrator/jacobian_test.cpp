/*
 * Checks the difference quotients for the Jacobian against the known matrix of the two masses
 * model. The fixture evaluates the model once for the unperturbed derivatives. Compute then lets
 * DifferenceJacobian perturb the states in place, through a right-hand side that records every
 * point it is asked for and fails at chosen evaluations. The tests judge the strategy by the
 * number and place of those points, and the result by the matrix.
 */
#include <gmock/gmock.h>

#include <array>

#include "corvath/evaluation/evaluation_driver.hpp"
#include "corvath/integrator/difference_jacobian.hpp"
#include "corvath/model/two_masses.hpp"

namespace corvath {
namespace {

using testing::DoubleNear;
using testing::ElementsAre;
using testing::Pointwise;

// The two masses away from rest, with an f that fails in the evaluations that a test chooses.
class Jacobian : public testing::Test {
 protected:
  Jacobian() {
    values.x = {0.5, -2, 0, 3};
    values.p = {3, 5, 2, 7, 11, 1, 12, 4};
    modelBlock(model, values, DemandCode::initialization);
    std::ranges::copy(values.xdot, fy.begin());
    // A value that is no entry of the exact matrix, so an element left unwritten shows.
    matrix.fill(99);
  }

  bool Compute(std::span<const JacobianGroup> groups, std::vector<std::size_t> failing = {}) {
    const auto rhs = [&](std::span<double> result) {
      points.emplace_back(values.x.begin(), values.x.end());
      modelBlock(model, values, DemandCode::eventIndicators);
      std::ranges::copy(values.xdot, result.begin());
      // Evaluations are counted from 1 and include the current one, so {2, 3} makes the second and
      // third fail.
      return std::ranges::count(failing, points.size()) == 0;
    };
    Vector perturbed, saved, steps;
    const bool computed =
        DifferenceJacobian<decltype(rhs)>{rhs, values.x, fy, {weights, 1.0}, matrix, perturbed, saved, steps}.Compute(
            groups);
    // The states are perturbed in place and must be restored exactly, whether or not the
    // computation succeeded.
    EXPECT_THAT(values.x, ElementsAre(0.5, -2, 0, 3));
    return computed;
  }

  void ExpectTheSystemMatrix() {
    // Column by column: -(c1 + k) / m1 and k / m2 by x1, with k = 13, and so on.
    const std::vector<double> exact = {0, -8, 0, 3.25, 1, -2.5, 0, 0, 0, 6.5, 0, -5, 0, 0, 1, -2.75};
    EXPECT_THAT(matrix, Pointwise(DoubleNear(1e-8), exact));
  }

  using Vector = std::array<double, 4>;
  const Model& model = two_masses::TheModel();
  ModelValues values{model.modelDimensions(), std::pmr::get_default_resource()};
  const Vector weights{1e4, 1e4, 1e4, 1e4};
  Vector fy;
  std::array<double, 16> matrix;
  std::vector<std::vector<double>> points;
};

TEST_F(Jacobian, GroupsSaveAnEvaluation) {
  ASSERT_TRUE(Compute(model.jacobianGroupList()));
  ExpectTheSystemMatrix();
  ASSERT_EQ(points.size(), 3);
  // Columns 2 and 4 have no nonzero row in common, so one evaluation serves both. Each state moves
  // away from zero by 1e-4.
  EXPECT_THAT(points[1], Pointwise(DoubleNear(1e-15), {0.5, -2.0001, 0.0, 3.0001}));
}

TEST_F(Jacobian, AFailedGroupFallsBackOnColumnsWhichRetryOnTheOtherSide) {
  ASSERT_TRUE(Compute(model.jacobianGroupList(), {2, 3}));
  ExpectTheSystemMatrix();
  // Two group evaluations, of which the second fails, then four columns and one retry for the
  // first column.
  ASSERT_EQ(points.size(), 2 + 1 + 4);
  // The retry goes to the other side with a fifth of the increment.
  EXPECT_NEAR(points[3][0], 0.5 - 1e-4 / 5, 1e-15);
}

TEST_F(Jacobian, AColumnIsGivenUpAfterFiveFailures) {
  // Without groups the columns are computed singly: the first succeeds, and the second uses up
  // evaluations 2 to 6.
  EXPECT_FALSE(Compute({}, {2, 3, 4, 5, 6}));
  EXPECT_EQ(points.size(), 6);
}

TEST_F(Jacobian, IncrementsAreNeverZero) {
  // If the second or third argument is zero, the increment falls back on 1 / weight, here 1 / 1e4.
  EXPECT_EQ(jacobianIncrements(weights, 0, 0.1).For(0, -0.0), 1e-4);
  EXPECT_EQ(jacobianIncrements(weights, 5, 0).For(0, 0), 1e-4);
  // The sign of the third argument does not count, and the result is tiny but not zero, about
  // 4.4e-17.
  EXPECT_DOUBLE_EQ(jacobianIncrements(weights, 5, -0.1).For(0, 0), 1000 * 0.1 * 0x1p-52 * 4 * 5 / 1e4);
  // For a larger state the relative increment wins: 2^-26, the square root of the rounding unit,
  // times the state, sign included.
  EXPECT_EQ(jacobianIncrements(weights, 5, 0.1).For(0, -8), -8 * 0x1p-26);
}

}  // namespace
}  // namespace corvath
