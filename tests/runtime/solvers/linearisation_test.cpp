/*
 * Checks linearisation from a single difference column up to the files written during a run.
 * DifferenceColumn is tried on plain functions, and the matrices A, B, C and D on models whose
 * derivatives are known. The pendulum takes its specification from SetLADetails or from a text
 * file; the matrices are then requested directly or written by a run at the scheduled times. Its
 * evaluation applies the perturbation itself, so the results depend on the order of the steps
 * there.
 */
#include "runtime/solvers/analysis/linearisation.hpp"

#include <cmath>
#include <filesystem>
#include <iterator>
#include <sstream>

#include "runtime/core/at_end.hpp"
#include "runtime/solvers/analysis/difference_column.hpp"
#include "runtime/solvers/analysis/la_specification.hpp"
#include "tests/runtime/solvers/problem_fixture.hpp"
#include "tests/support/comma_locale.hpp"

namespace qel {
namespace {

using testing::DoubleNear;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pointwise;
using Vector = std::vector<double>;

// These index system.variables. The two states must come first, because each evaluation copies the
// unknowns to the front of that array.
enum Variable { position, speed, force, gain, power };

// A forced pendulum. The model computes the force and the power; the gain is a fixed variable.
class Pendulum : public Problem {
 public:
  // The lambda captures this before the members below exist. That works because the base
  // constructor only stores the function and doesn't evaluate it.
  Pendulum()
      : Problem(
            {0.5, -2}, [this](const Point& p) { Evaluate(p); }, 3) {
    system.variables[gain] = 3;
    SetGlobalSystemFixed(system, std::vector<int>{gain});
    SetRunFileNames(system.runFiles, directory.Path("run"));
  }

  void ReadSpecification(const std::string& text) {
    ReadLASpecificationFile(system, directory.Write("run.la", text), 2, 5, 0, {});
  }

  test::ScratchDirectory directory;
  LASpecification& specification = GetLASpecification(system);
  bool failsWhenPerturbed = false;

 private:
  void Evaluate(const Point& p) {
    const std::span<double> v = system.variables;
    v[force] = 4;
    // The perturbation has to come after the force is assigned, or the assignment would wipe it
    // out, and before the power and the derivatives are computed, or they would not feel it.
    if (p.events.GetDisconMode() == CallFlag::perturbation) context.perturbation.PerturbVariableAlternately(v);
    // 0.5 is the starting position, so any other value means that the position has been perturbed.
    if (failsWhenPerturbed && p.y[0] != 0.5) SystemExit(1);
    v[power] = v[gain] * v[force] * v[speed];
    p.dy[0] = v[speed];
    p.dy[1] = -std::sin(v[position]) + v[gain] * v[force];
  }
};

Vector ColumnMajor(const SparseMatrix& matrix) {
  Vector array(matrix.ncols * matrix.nrows);
  SparseMatrixToArray(matrix, array);
  return array;
}

TEST(DifferenceColumn, GrowsItsStepUntilSomethingChanges) {
  Vector offsets;
  const auto column = [&](double base, const std::function<double(double)>& f) {
    offsets.clear();
    return DifferenceColumn(1, base, [&](double offset, std::span<double> values) {
      values[0] = f(base + offsets.emplace_back(offset));
    })[0];
  };
  EXPECT_EQ(column(0, [](double) { return 1; }), 0);
  EXPECT_THAT(offsets, Pointwise(DoubleNear(1e-15), Vector{1e-8, -1e-8, 1e-5, -1e-5, 1e-2, -1e-2}));
  // Doubles near 1e9 are about 1.2e-7 apart, so steps of 1e-8 are rounded away and a larger one is
  // needed to see the slope.
  EXPECT_NEAR(column(0, [](double x) { return 1e9 + x; }), 1, 1e-2);
  EXPECT_EQ(offsets.size(), 12u);
  // So sharply curved that the plain quotient is off by 2e-5.
  EXPECT_NEAR(column(0, [](double x) { return std::sin(1e6 * x) / 1e6; }), 1, 1e-8);
  // The largest steps leave the domain.
  EXPECT_NEAR(column(1e-6, [](double x) { return std::log(x); }), 1e6, 1);
  // Steps of 1e-8 stay finite, but 1e-5 already reaches infinity on one side, and that must not
  // spoil the result.
  EXPECT_NEAR(column(0, [](double x) { return x > 1e-6 ? HUGE_VAL : x; }), 1, 1e-9);
}

TEST(Linearisation, MatchesTheAnalyticMatricesAndLeavesNoTrace) {
  Pendulum pendulum;
  GlobalSystem& system = pendulum.system;
  // The index list picks the ports in reverse, so the columns of B and D are force, then gain, and
  // the rows of C and D are power, then position. In D the power changes by gain * speed = -6 per
  // unit of force and by force * speed = -8 per unit of gain.
  const int inputs[] = {gain, force}, outputs[] = {position, power}, both[] = {1, 0};
  ASSERT_TRUE(SetLADetails(pendulum.specification, 2, 0, {both, inputs}, {both, outputs}, {}));
  const auto [a, b, c, d] = GetLinearSystemMatrices(system, 0, system.states);
  EXPECT_THAT(ColumnMajor(*a), Pointwise(DoubleNear(1e-6), Vector{0, -std::cos(0.5), 1, 0}));
  EXPECT_THAT(ColumnMajor(*b), Pointwise(DoubleNear(1e-6), Vector{0, 3, 0, 4}));
  EXPECT_THAT(ColumnMajor(*c), Pointwise(DoubleNear(1e-6), Vector{0, 1, 12, 0}));
  EXPECT_THAT(ColumnMajor(*d), Pointwise(DoubleNear(1e-6), Vector{-6, 0, -8, 0}));
  EXPECT_THAT(system.variables, ElementsAre(0.5, -2, 4, 3, -24));
  EXPECT_FALSE(pendulum.context.perturbation.variable);

  pendulum.failsWhenPerturbed = true;
  EXPECT_THROW(GetLinearSystemMatrices(system, 0, system.states), FatalExit);
  EXPECT_THAT(system.states, ElementsAre(0.5, -2));
  EXPECT_FALSE(system.runFlags.IsLinearizationRunning());
  EXPECT_FALSE(pendulum.context.switches.GetLinearAnalysisJacobianFlag());
}

TEST(Linearisation, IsSparseBeyondFiftyUnknowns) {
  for (const int n : {50, 51}) {
    Problem problem(Vector(n, 1.0), [](const Point& p) { std::ranges::transform(p.y, p.dy.begin(), std::negate{}); });
    const LinearSystem matrices = GetLinearSystemMatrices(problem.system, 0, problem.system.states);
    EXPECT_EQ(matrices.a->isSparse(), n == 51);
    EXPECT_NEAR(GetSparseMatrixElement(*matrices.a, n - 1, n - 1), -1, 1e-8);
    EXPECT_EQ(matrices.b, nullptr);
  }
}

TEST(Linearisation, TakesNoPortOutsideItsTable) {
  LASpecification specification;
  const int table[] = {7}, twice[] = {0, 0}, beyond[] = {1};
  EXPECT_FALSE(SetLADetails(specification, 1, 0, {twice, table}, {}, {}));
  // The control port is valid and only the observer port is beyond the table, yet the check below
  // wants no control variable kept: a refused call stores nothing of its first half.
  EXPECT_FALSE(SetLADetails(specification, 1, 0, {std::span(twice, 1), table}, {beyond, table}, {}));
  EXPECT_TRUE(specification.controlVariables.empty());
  EXPECT_FALSE(SetLADetails(specification, 0, 0, {}, {}, {}));
}

TEST(LinearAnalysisFile, IsWrittenAtEachScheduledTime) {
  Pendulum pendulum;
  const test::ScratchDirectory& directory = pendulum.directory;
  for (const char* name : {"run.jac7", "run.jac12", "run.jac123", "run.jac"}) directory.Write(name, "old");
  // Three times, then the counted lists: state 0 fixed, variable 2 (force) as control and variable
  // 3 (gain) as observer. The times need not be in order: 0.25 goes to run.jac0 and 0.75 to
  // run.jac1, while -1 gets no file. Only the speed remains as a state, so B is the gain, 3, and D
  // is 0 because the force doesn't affect the gain.
  pendulum.ReadSpecification("3\n0.75\n-1\n\n0.25\n1 fixed states\n0\n1\n2\n1\n3\n");
  ASSERT_TRUE(pendulum.Run(1));

  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory.path())) {
    names.push_back(entry.path().filename());
  }
  EXPECT_THAT(names, testing::UnorderedElementsAre("run.la", "run.jac", "run.jac123", "run.jac0", "run.jac1"));
  const std::string text = test::ReadFile(directory.Path("run.jac1"));
  EXPECT_TRUE(text.starts_with("1 1 1      7.50000000000000e-01\n     0.00000000000000e+00\n")) << text;
  std::istringstream numbers(text);
  EXPECT_THAT(Vector(std::istream_iterator<double>(numbers), {}),
              ElementsAre(1, 1, 1, 0.75, 0, DoubleNear(3, 1e-6), 0, 0, DoubleNear(6.6, 0.2)));
  EXPECT_FALSE(IsLAScheduled(pendulum.specification));

  // The next run numbers its files from 0 again.
  QelcallAtEnd(pendulum.system, 0);
  // The file must keep its decimal point even under a locale that writes a comma.
  const test::CommaLocale commas;
  WriteLinearAnalysisFile(pendulum.system, 9.5, pendulum.system.states);
  EXPECT_THAT(test::ReadFile(directory.Path("run.jac0")), HasSubstr(" 9.50000000000000e+00\n"));
}

TEST(LinearAnalysisFile, AFaultySpecificationSchedulesNothing) {
  // Each text follows a valid list of two times. 4294967297 is 2^32 + 1, which would pass for 1 if
  // cut to 32 bits. In the last case both states are fixed and nothing is observed, so no matrix
  // has any entries.
  const std::pair<const char*, const char*> cases[] = {
      {"", "Can't read linear analysis file\n"},
      {"2 fixed states\n0\n", "Can't read linear analysis file\n"},
      {"3 fixed states\n0 1 2\n", "Error in specification of fixed states"},
      {"4294967297 fixed states\n0\n0\n0\n", "Error in specification of fixed states"},
      {"0 fixed  states -1\n0\n0\n", "Error in specification of fixed states"},
      {"2 fixed states\n1 1\n0\n0\n", "Error in specification of fixed states"},
      {"0 fixed states\n1\n5\n0\n", "Error in specification of control variable"},
      {"0 fixed states\n2000000000\n1\n", "Can't read linear analysis file\n"},
      {"0 fixed states\n0\n1\n-1\n", "Error in specification of observer variable"},
      {"2 fixed states\n0 1\n1\n2\n0\n", "Arrays A, B, C and D are all null"},
  };
  for (const auto& [rest, message] : cases) {
    Pendulum pendulum;
    pendulum.ReadSpecification(std::string("2\n1\n2\n") + rest);
    EXPECT_THAT(pendulum.printed.errors, HasSubstr(message)) << rest;
    EXPECT_FALSE(IsLAScheduled(pendulum.specification));
  }

  Pendulum pendulum;
  pendulum.ReadSpecification("0\n");
  // After a file with 0 times this incomplete text is passed over silently. With automaticAnalysis
  // set, the same text is reported and the automatic analysis is switched off.
  pendulum.ReadSpecification("1\n1\n");
  EXPECT_EQ(pendulum.printed.errors, "");
  pendulum.specification.automaticAnalysis = true;
  pendulum.ReadSpecification("1\n1\n");
  EXPECT_EQ(pendulum.printed.errors, "Can't read linear analysis file\nAutomated linearization has been disabled.\n");
  EXPECT_FALSE(IsALAActive(pendulum.specification));
}

}  // namespace
}  // namespace qel
