/*
 * Tests the common interface that turns an expression, a table file, an embedded table or a fitted
 * surface into one indexed function. Creation recognises the kind of text, matches table axes to
 * the caller's variable names and applies the boundary settings; evaluation then needs just the
 * index and the inputs. Much of the data samples x + 10 y, so different kinds of text can be held
 * to the same numbers. A simpler pair of calls for one or two variables is tested at the end.
 */
#include <vector>

#include "components/machine_tables/machine_tables.hpp"
#include "runtime/core/at_end.hpp"
#include "runtime/data/characteristics/strinit.hpp"
#include "runtime/data/units/embedded_units.hpp"
#include "tests/runtime/core/runtime_fixture.hpp"
#include "tests/support/scratch.hpp"

namespace qel {
namespace {

using testing::HasSubstr;
using Vector = std::vector<double>;

// x + 10 y on a grid, and on curves of unequal points; the stack adds 100 z.
constexpr const char* gridData = "2 2\n0 1\n0 2\n0 1 20 21\n";
// Each curve opens with its y and its number of points, followed by pairs of x and value. The
// second curve has y = 2 and 4 points, and its first pair -1 19 is -1 + 10 * 2.
constexpr const char* familyFile = "# Table format: T1D\n0 3\n0 0\n1 1\n3 3\n2 4\n-1 19\n0 20\n1 21\n2 22\n";
// One more level than the family: a slice opens with its z and its number of curves. The last
// pair, 5 125, lies on z = 1 and y = 2, since 5 + 20 + 100 = 125.
constexpr const char* stackFile =
    "# Table format: T3D\n0 2\n0 2\n0 0\n1 1\n1 2\n0 10\n2 12\n1 2\n0 2\n0 100\n1 101\n2 3\n0 120\n1 121\n5 125\n";

// Eight entries are more than the four a grid of two axes needs, so the same settings serve the
// different table shapes here.
SplineSettings Everywhere(int indicator, int flag = 1) {
  return {std::vector(8, indicator), std::vector(8, 1), Vector(8), flag};
}

class CharacteristicTest : public RuntimeTest {
 protected:
  int Create(const std::string& text, const VariableNames& names, const SplineSettings& settings = Everywhere(1),
             Interpolation interpolation = Interpolation::linear) {
    // strinit checks a given dimension against the table and writes back the one it found. Without
    // this reset, the result of one creation would become a demand on the next.
    dimension = anyDimension;
    return strinit(system, text, dimension, names, interpolation, settings);
  }
  // The running number gives each text its own file, so a later table cannot overwrite an earlier
  // one.
  std::string File(const std::string& text) { return scratch.Write(std::to_string(++fileCount), text); }

  // A failed evaluation is recorded as a test failure but does not stop the test; the return value
  // is then whatever result holds.
  double Value(int index, const Vector& inputs) {
    EXPECT_TRUE(streval(system, index, inputs, {&result, 1})) << printed.errors;
    return result;
  }
  double Slope(int index, int direction, const Vector& inputs) {
    EXPECT_TRUE(strevald(system, index, direction, inputs, {&result, 1})) << printed.errors;
    return result;
  }
  void ExpectRefused(int index, const std::string& reason) {
    EXPECT_EQ(index, -1) << reason;
    EXPECT_THAT(printed.TakeErrors(), HasSubstr(reason));
  }

  test::ScratchDirectory scratch;
  int fileCount = 0;
  int dimension = anyDimension;
  double result = 0;
};

TEST_F(CharacteristicTest, ReadsTheEmbeddedTorqueLimit) {
  // The root points to a scratch directory in which this test writes nothing, so the table has to
  // come from the registered copy.
  const test::ScopedVariable root("QEL", scratch.path());
  RegisterMachineTables(system);
  RegisterEmbeddedUnitsFile(system);
  const auto create = [&](int indicator, std::string_view torqueUnit) {
    dimension = 2;
    // The units are listed with the table value first and then the two axes.
    return strinitu(system, "$QEL/libemd/data/TM_TorqueMax_UW.data", dimension, {"U", "W"}, Interpolation::linear,
                    Everywhere(indicator), std::vector<std::string_view>{torqueUnit, "V", "rev/min"});
  };
  EXPECT_NEAR(Value(create(1, "Nm"), {425, 2050}), 224.24917506725, 1e-11);
  // Indicators 1 and 2 differ only beyond the table: 1 continues the last slope and 2 holds the
  // last value, hence two results for the same inputs.
  EXPECT_NEAR(Value(create(1, "Nm"), {450, 7600}), 66.1868324713, 1e-10);
  EXPECT_NEAR(Value(create(2, "Nm"), {450, 7600}), 67.1494043547, 1e-10);
  // The same torque in kN*m is 1000 times smaller, and the tolerance shrinks with it.
  EXPECT_NEAR(Value(create(2, "kN*m"), {450, 7600}), 0.0671494043547, 1e-13);
  EXPECT_EQ(printed.errors, "");
}

TEST_F(CharacteristicTest, EveryKindOfTextGivesTheSameFunction) {
  const std::string grid = File(std::string("# Table format: 2D\n") + gridData);
  const std::pair<std::string, Interpolation> cases[] = {
      {"x + 10*y", Interpolation::linear},
      {grid, Interpolation::linear},
      {grid, Interpolation::cubic},
      {File(familyFile), Interpolation::linear},
      {File(familyFile), Interpolation::cubic},
      {File(stackFile), Interpolation::linear},
  };
  for (const auto& [text, interpolation] : cases) {
    SCOPED_TRACE(text);
    const int index = Create(text, {"x", "y", "z"}, Everywhere(1), interpolation);
    // y = 3 lies beyond the tables, which end at y = 2 or earlier, so 0.5 + 30 also checks the
    // extrapolation.
    EXPECT_NEAR(Value(index, {0.5, 3, 0}), 30.5, 1e-12);
    EXPECT_NEAR(Slope(index, 1, {0.5, 3, 0}), 1, 1e-12);
    ASSERT_TRUE(strevalvd(system, index, 2, {0.5, 3, 0}, {result}));
    EXPECT_NEAR(result, 10, 1e-12);
    // Directions count from 1 to the number of inputs, so 4 is refused for three inputs.
    EXPECT_FALSE(strevald(system, index, 4, Vector{0, 0, 0}, {&result, 1}));
  }
  EXPECT_EQ(dimension, 3);
  // The loop made indices 0 to 5 in the order of the cases, so 5 is the stack, the one with a
  // slope along z.
  EXPECT_NEAR(Slope(5, 3, {0.5, 3, 0}), 100, 1e-12);
  // Constant interpolation takes the value at the knot at or below the inputs, here (0, 2), which
  // holds 20.
  EXPECT_EQ(Value(Create(grid, {"x", "y"}, Everywhere(1), Interpolation::constant), {0.5, 3}), 20);

  ASSERT_TRUE(strevald2(system, Create("x*x*y", {"x", "y"}), 1, 2, Vector{3, 0}, {&result, 1}));
  EXPECT_EQ(result, 6);
  // The only nonzero corner is 8 at (1, 2), so the surface is 4xy and its mixed derivative is 4,
  // also at x = 3 outside the grid.
  ASSERT_TRUE(strevald2(system, Create(File("# Table format: 2D\n2 2\n0 1\n0 2\n0 0 0 8\n"), {"x", "y"}), 1, 2,
                        Vector{3, 0}, {&result, 1}));
  EXPECT_EQ(result, 4);
  EXPECT_FALSE(strevald2(system, 3, 1, 2, Vector{0, 0}, {&result, 1}));
  EXPECT_THAT(printed.errors, HasSubstr("Second derivative not implemented for T1D table."));
}

TEST_F(CharacteristicTest, ACubicFamilyTakesItsEndsFromAllThreeLists) {
  // x² on both curves, the upper one raised by 10; its slopes are given at both ends.
  const std::string family = File("# Table format: T1D\n0 3\n1 1\n2 4\n3 9\n1 3\n1 11\n2 14\n3 19\n");
  // The slopes 2 and 6 are those of x^2 at 1 and 3. On the left the tangent gives 1 - 2 = -1; on
  // the right the cubic gives 16, where a tangent would give 15.
  const int index = Create(family, {"x", "y"}, {{2, 2, 2, 1}, {1, 2}, {2, 6}}, Interpolation::cubic);
  EXPECT_NEAR(Value(index, {0, 5}), -1 + 10, 1e-12) << "the tangent on the left, held at the top";
  EXPECT_NEAR(Value(index, {4, -1}), 16 - 10, 1e-12) << "the cubic on the right, extrapolated at the bottom";
}

TEST_F(CharacteristicTest, TheDiscontinuityFlagDecidesWhetherBranchesAreKept) {
  const char* const tent = "# Table format: T1D\n0 3\n-1 1\n0 0\n1 1\n1 3\n-1 1\n0 0\n1 1\n";
  for (const std::string& text : {std::string("abs(x)"), File("# Table format: 1D\n-1 1\n0 0\n1 1\n"), File(tent)}) {
    for (const int flag : {0, 1}) {
      const int index = Create(text, {"x", "y"}, Everywhere(1, flag));
      system.discontinuity.SetDisconModeAndStatus(CallFlag::free);
      // This call in free mode chooses the branch for x > 0. With flag 1 the next call keeps it
      // and continues the line to -0.5; with flag 0 the branch is chosen afresh.
      Value(index, {0.5, 0.5});
      system.discontinuity.SetDisconModeAndStatus(CallFlag::recording);
      EXPECT_EQ(Value(index, {-0.5, 0.5}), flag ? -0.5 : 0.5) << text;
    }
  }
}

TEST_F(CharacteristicTest, TokensPickTheInputsByName) {
  const auto withTokens = [&](const std::string& tokens) { return File("# Table format: 2D\n" + tokens + gridData); };
  const std::string swapped = withTokens("# axis1_token = W\n# axis2_token = U\n");
  // The first axis takes W = 0.5 and the second U = 2, so the value is 0.5 + 10 * 2. Matching by
  // position would give 2 + 5 = 7.
  EXPECT_EQ(Value(Create(swapped, {"U", "W"}), {2, 0.5}), 20.5);
  // No variable is called U, so the second axis falls back to the second variable, V. W is the
  // third one, which is why two inputs are too few below.
  const int third = Create(swapped, {"T", "V", "W"});
  EXPECT_EQ(Value(third, {99, 2, 0.5}), 20.5);
  EXPECT_FALSE(streval(system, third, Vector{0, 0}, {&result, 1}));
  ExpectRefused(Create(withTokens("# axis1_token = W\n# axis2_token = W\n"), {"W"}), "'W' appears twice");
  ExpectRefused(Create(withTokens("# axis2_token = W\n"), {"W"}), "the token 1 is empty");

  // One token for two axes is accepted in an embedded table: W feeds the first axis and the second
  // goes by position. More tokens than axes are refused.
  TableNd table{{{0, 1}, {0, 2}}, {0, 1, 20, 21}, {.tokens = {"W"}}};
  rtablend_add_embedded(system, "few.data", table);
  EXPECT_EQ(Value(Create("few.data", {"T", "U", "W"}), {99, 2, 0.5}), 20.5);
  table.labels.tokens = {"a", "b", "c"};
  rtablend_add_embedded(system, "many.data", table);
  ExpectRefused(Create("many.data", {"a"}), "3 tokens for a table of 2 axes");
}

TEST_F(CharacteristicTest, AResponseSurfaceNeedsRoomForAllItsFactorsAndResponses) {
  const int index =
      Create(File("fitted\nmodel\nType of RSM: order : 3\n1 factor(s):\nx\n2 response variable(s):\np\nq\n"
                  "START\n1 ;\n0 ;\n0 ;\n2 ;\nSTART\n0 ;\n5 ;\n0 ;\n0 ;\n"),
             {"x"});
  double p = 0;
  double q = 0;
  ASSERT_TRUE(strevalv(system, index, {2}, {p, q})) << printed.errors;
  EXPECT_EQ(p, 17);
  EXPECT_EQ(q, 10);
  ASSERT_TRUE(strevalvd(system, index, 1, {2}, {p, q}));
  EXPECT_EQ((Vector{p, q}), (Vector{24, 5}));
  Vector curvatures(2);
  ASSERT_TRUE(strevald2(system, index, 1, 1, Vector{2}, curvatures));
  EXPECT_EQ(curvatures, (Vector{24, 0}));
  // The surface has two responses, so a single result is refused.
  EXPECT_FALSE(streval(system, index, Vector{2}, {&result, 1}));
  EXPECT_FALSE(strevalv(system, index, {}, {p, q}));
  EXPECT_EQ(printed.errors,
            "Call to streval with 1 results where 2 are needed\nCall to strevalv with 0 inputs where 1 are needed\n");
}

TEST_F(CharacteristicTest, RefusesWhatItCannotUse) {
  const std::string grid = File(std::string("# Table format: 2D\n") + gridData);
  ExpectRefused(Create(scratch.Path("absent"), {"x"}), "unable to get list of tokens");
  for (const auto& [text, reason] : {std::pair{"1 2\n", "unable to determine table format.\n"},
                                     {"# Table format: XY\n1 2\n", "XY table format not handled yet.\n"}}) {
    const std::string file = File(text);
    // The reason already ends its line, so a blank line separates it from the file name.
    ExpectRefused(Create(file, {"x"}), reason + ("\nCheck data of file '" + file + "'.\n"));
  }
  // An embedded copy has no file to name.
  rtablexy_add_embedded(system, "pairs", TableXy{});
  rtablend_add_embedded(system, "nine", TableNd{std::vector(9, Vector{0}), {0}});
  for (const auto& [name, reason] :
       {std::pair{"pairs", "XY table format not handled yet.\n"}, {"nine", "unable to determine table format.\n"}}) {
    EXPECT_EQ(Create(name, {"x"}), -1);
    // The whole text is compared, so a note about a file would make this fail.
    EXPECT_EQ(printed.TakeErrors(), std::string("\nError in strinit(u): ") + reason);
  }
  ExpectRefused(Create(grid, {"x", "y"}, Everywhere(1, 2)), "discontinuity flag must be in range");
  ExpectRefused(Create(grid, {"x", "y"}, Everywhere(1), Interpolation{4}), "interpolation type are 1,2 or 3");
  // Indicator 3 asks for a periodic axis, which needs equal values at both ends; this grid rises
  // along both axes.
  ExpectRefused(Create(grid, {"x", "y"}, Everywhere(3)), "Please check data from file");
  ExpectRefused(Create(grid, {"x", "y"}, {{1, 1}}), "2 boundary indicators where 4 are needed");
  ExpectRefused(Create(File(familyFile), {"x", "y"}, Everywhere(3)),
                "unable to create multi 1D spline.\n\nCheck data of file '");
  ExpectRefused(Create("1", VariableNames(513, "x")), "limited to 512");
  // strinit is called directly because Create would reset the dimension. The family has two axes,
  // so 3 contradicts it.
  dimension = 3;
  ExpectRefused(strinit(system, File(familyFile), dimension, {"x"}, Interpolation::linear, Everywhere(1)),
                "table dimension (2) does not correspond to input value (dim=3)");

  // Index 0 shows that none of the refused creations above used up an index.
  ASSERT_EQ(Create(grid, {"x", "y"}), 0);
  EXPECT_FALSE(streval(system, 0, Vector{0}, {&result, 1}));
  QelcallAtEnd(system, 0);
  EXPECT_FALSE(streval(system, 0, Vector{0, 0}, {&result, 1}));
  EXPECT_THAT(printed.errors, HasSubstr("Call to streval with an invalid index 0"));
}

TEST_F(CharacteristicTest, TheSimplerPair) {
  // Unlike the files given to strinit, the grid here carries no format line and is still
  // recognised.
  for (const std::string& text : {std::string("x+10*y"), File(gridData), File(familyFile)}) {
    EXPECT_DOUBLE_EQ(ComputeExpression(system, InterpretExpression(system, text, {"x", "y"}, {1, 1, 1, 1}), 0.5, 3),
                     30.5);
  }
  // The second indicator, 2, holds the last value 4 at x = 3, where continuing the line would give
  // 6. With one variable the second input has no effect.
  EXPECT_EQ(ComputeExpression(system, InterpretExpression(system, File("0 0\n2 4\n"), {"x"}, {1, 2}), 3, 0), 4);
  EXPECT_THAT(printed.output, HasSubstr("read 2 value-pairs"));
  ExpectRefused(InterpretExpression(system, "x+", {"x"}, {}), "Cannot add arithmetic operation");
  ExpectRefused(InterpretExpression(system, File(gridData), {"x", "y"}, {}), "unable to create 2D spline");
  ExpectRefused(InterpretExpression(system, "x", {"x", "y", "z"}, {}), "limited to 1 or 2");
  EXPECT_THAT(FatalMessageOf([&] { ComputeExpression(system, 9, 0, 0); }), HasSubstr("Terminating program"));
}

}  // namespace
}  // namespace qel
