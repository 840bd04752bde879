/*
 * Tests the expression language from text to number. Creating an expression parses and simplifies
 * it and returns a handle; evaluation takes that handle and the inputs in the order of the
 * declared names. Derivatives are built from the same stored expression, and branches chosen in
 * free mode are kept in recording mode until a change is reported. The later tests apply
 * expressions to global parameters, to unit powers and to the rescaling of tables.
 */
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "runtime/core/at_end.hpp"
#include "runtime/core/global_params.hpp"
#include "runtime/data/expressions/axis_expressions.hpp"
#include "runtime/data/expressions/expression_registry.hpp"
#include "runtime/data/expressions/functions.hpp"
#include "runtime/data/expressions/global_param_evaluator.hpp"
#include "tests/runtime/core/runtime_fixture.hpp"
#include "tests/support/comma_locale.hpp"

namespace qel {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

std::string Repeat(const std::string& piece, int count) {
  std::string text;
  while (count-- > 0) text += piece;
  return text;
}

class ExpressionTest : public RuntimeTest {
 protected:
  ExpressionTest() { system.firstEvaluation = false; }

  int Create(const std::string& text) { return CreateCheckedExpression(system, text, {"x", "y"}); }
  // This path ends the run on an invalid handle, whereas expeval, used by Succeeds, returns false.
  double Value(int handle, double x, double y = 0) { return EvaluateExpression(system, handle, std::array{x, y}); }
  // The number is left in the member result, which callers read afterwards; after a domain error
  // it holds the substitute value.
  bool Succeeds(int handle, double x, double y = 0) { return expeval(system, handle, std::array{x, y}, result); }

  // Sets mode and status together, so entering a mode also clears an earlier report of a change.
  void Enter(CallFlag mode) { system.discontinuity.SetDisconModeAndStatus(mode); }
  bool ChangeReported() { return system.discontinuity.GetDisconStatus() == CallFlag::discontinuity; }

  double result = 0;
};

TEST_F(ExpressionTest, AgreesWithTheCompiler) {
  // Under a locale with a decimal comma, numbers in expressions must still be read with a point.
  const test::CommaLocale locale;
  const double x = 1.5;
  const double y = -0.4;
  // The cases fix the precedence. Powers group from the right, so 2^x^2 is 2^2.25, and they bind
  // tighter than a sign, so -2^2 is -4. The operator ! takes the whole sum after it: !x+1 is
  // !(2.5) = 0, not 0 + 1. && binds tighter than ||. Blanks vanish before parsing, so "2 3" is 23,
  // and d works as an exponent letter.
  const std::pair<const char*, double> cases[] = {
      {"x + y*3 - 2/x", x + y * 3 - 2 / x},
      {"x-y-1", x - y - 1},
      {"x/y/3", x / y / 3},
      {"2^x^2", std::pow(2, x * x)},
      {"-2^2", -4},
      {"--x", x},
      {"+-x+y", -x + y},
      {"8/-2/2", -2},
      {"2*-3**2", -18},
      {"x^-2/y", std::pow(x, -2) / y},
      {"x*-1.5e3+1", -2249},
      {"(x+y)*(x-y)", (x + y) * (x - y)},
      {"2*SIN(X)^2", 2 * std::pow(std::sin(x), 2)},
      {"Pi", std::numbers::pi},
      {"1d3 + .5 + 5.", 1005.5},
      {"2.50000000000000e+001", 25},
      {"2 3", 23},
      {"x>1 || y>1 && 0", 1},
      {"x<y == 0", 1},
      {"x>=1.5 != y<=-1", 1},
      {"!x+1", 0},
      {"!(x-1.5) && y", 1},
      {"max(y, x, min(1, 2*x, 7))", x},
      {"max(5.0)", 5},
      {"atan2(y, -x)", std::atan2(y, -x)},
      {"log10(x) + log(x) + exp(y) + sqrt(x)", std::log10(x) + std::log(x) + std::exp(y) + std::sqrt(x)},
      {"tan(y) + 2*asin(y) + 3*acos(y) + 4*atan(x)",
       std::tan(y) + 2 * std::asin(y) + 3 * std::acos(y) + 4 * std::atan(x)},
      {"sinh(x) + 2*cosh(x) + 3*tanh(x)", std::sinh(x) + 2 * std::cosh(x) + 3 * std::tanh(x)},
      {"asinh(y) + 2*acosh(x) + 3*atanh(y)", std::asinh(y) + 2 * std::acosh(x) + 3 * std::atanh(y)},
      {"sign(x, y) * abs(y) * fabs(x)", -x * 0.4 * x},
      {"lsqrta(y, 4) + lsqrta(-x, 1) + lsqrta(9, 1)", y / 2 - std::sqrt(x) + 3},
      {"round(-x-1) + 10*ceil(y) + 100*floor(y)", -102},
      {"floor(2e9*x)", 3e9},
      {"mod(1e20, 3)", 1},
      {"mod(-1, 3) + mod(3, 3)", 2},
      {"mod(2*x, 3)", 3},
      {"mod(y, 3)", y + 3},
      {"smin(x, y) + 2*smax(x, y) + sabs(0, x)", y + 2 * x + x / 2},
      {"(x+y)/(y+x) + (x-1.5)/(x-1.5)", 2},
  };
  // Some numbers to keep in mind: round(-2.5) is -2; mod(3, 3) of constants is 0, but 2*x = 3
  // evaluated modulo 3 gives 3. (x-1.5)/(x-1.5) yields 1 at x = 1.5 because equal operands cancel
  // before evaluation.
  for (const auto& [text, expected] : cases) {
    ASSERT_TRUE(Succeeds(Create(text), x, y)) << text << printed.errors;
    // The tolerance is relative, so an expected 0 must be met exactly.
    EXPECT_NEAR(result, expected, 1e-15 * std::abs(expected)) << text;
  }
  // At 1e20 neighbouring doubles are thousands apart, so only the range of the remainder is
  // checked, with both ends allowed.
  EXPECT_THAT(Value(Create("mod(x, 3)"), 1e20), testing::AllOf(testing::Ge(0), testing::Le(3)));
  EXPECT_EQ(printed.errors, "");
}

TEST_F(ExpressionTest, RefusesABadTextWithItsReason) {
  // Constant parts are computed while the expression is created, so 1/0 or sqrt(-4) is refused
  // here and not at evaluation. Blanks are dropped but a tab is illegal, and the caret stands
  // under its position in the text without blanks. An empty message means that the refusal must
  // print nothing.
  const std::pair<std::string, std::string> cases[] = {
      {"", "There is no string"},
      {"  ", "only blank characters"},
      {"x +\ty", "\n\nIllegal character in string\nx+\ty\n  ^\n\n"},
      {"x)(", "unmatched right bracket"},
      {"(x", "missing right brackets"},
      {"x1", "Cannot extract a valid token"},
      {"2e", "Cannot extract a valid token"},
      {"x*-sin(x)", "Cannot extract a valid token from the string\nsin\n"},
      {"x*-2e-3", "Cannot extract a valid token"},
      {"2x", "Missing operator or function"},
      {"1e1234", "Missing operator or function"},
      {"2sin(x)", "Missing operator\n"},
      {"x(y)", "Unable to add string"},
      {"x+", "Cannot add arithmetic operation"},
      {"*x", "Cannot add arithmetic operation"},
      {"x*+y", "Cannot add arithmetic operation"},
      {"x!y", "Cannot add arithmetic operation"},
      {"x&&!y", "Cannot add arithmetic operation"},
      {"sin(x,y)", "Character `,' not valid"},
      {"max(x)", "Error in function arguments"},
      {"atan2(x)", "Unable to deal with function arguments"},
      {"atan2(x,y,1)", "Too many arguments"},
      {"+", ""},
      {"sin()", ""},
      {"max(x,,y)", ""},
      {"x+1/0", "Attempt to divide by zero"},
      {"sqrt(-4)", "Attempt to compute sqrt(-4.000000)"},
      {"acosh(0.5)", "Attempt to compute acosh"},
      {"lsqrta(-0.5,-1)", "Attempt to compute lsqrta"},
      {"(-8)^(1/3)", "Attempt to raise"},
      {"0^-1", "Attempt to raise"},
      {Repeat("(", 100000) + "1" + Repeat(")", 100000), "too deeply nested"},
      {Repeat("1+", 100000) + "1", "too deeply nested"},
      {Repeat("1^", 100000) + "1", "too deeply nested"},
      {"max(" + Repeat("x,", 100000) + "1)", "too deeply nested"},
  };
  for (const auto& [text, message] : cases) {
    // Some of these texts are hundreds of thousands of characters long, so the trace shows just
    // the beginning.
    SCOPED_TRACE(text.substr(0, 30));
    EXPECT_EQ(Create(text), -1);
    const std::string errors = printed.TakeErrors();
    EXPECT_TRUE(message.empty() ? errors.empty() : errors.find(message) != std::string::npos);
  }
  // These three stay below the nesting limit that the texts above exceed: 2000 brackets, 1999
  // nested calls and a sum of 2000 terms are accepted.
  EXPECT_EQ(Value(Create(Repeat("(", 2000) + "x" + Repeat(")", 2000)), 3), 3);
  EXPECT_EQ(Value(Create(Repeat("abs(", 1999) + "x" + Repeat(")", 1999)), -3), 3);
  EXPECT_EQ(Value(Create(Repeat("x+", 1999) + "x"), 1), 2000);

  // With the last argument true a refusal is silent, so a caller can try whether a text is an
  // expression at all.
  EXPECT_EQ(TryCreateExpression(system, "$QEL/map.data", {"x"}, true), -1);
  EXPECT_EQ(printed.errors, "");
}

TEST_F(ExpressionTest, NamesAreChecked) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "Null token"}, {" ", "only blanks"}, {"2x", "does not start with a letter"}, {"x.y", "token\nx.y\n ^"}};
  for (const auto& [name, message] : cases) {
    EXPECT_EQ(CreateCheckedExpression(system, "1", {name}), -1);
    EXPECT_THAT(printed.TakeErrors(), HasSubstr(message));
  }
  // Blanks inside a declared name are removed, so "top _speed" matches top_speed and 2 * 4 gives
  // 8.
  EXPECT_EQ(Value(CreateCheckedExpression(system, "2*top_speed", {"top _speed"}), 4), 8);
}

TEST_F(ExpressionTest, DerivativesAgreeWithCentralDifferences) {
  std::vector<std::string> texts = {"x*y/(x+y)", "x^y", "x^3*y", "(x>y)*x", "lsqrta(x,0.5)", "sabs(x,0)"};
  // The functions are taken from the parser's own list, so a newly listed one is tested without
  // being added here. The factors 1.1 and 0.9 make the two arguments differ in their slopes.
  for (const ExprFunction& function : ExprFunctions()) {
    texts.push_back(function.name + std::string(function.arity == Arity::one ? "(x*y)" : "(x*1.1,y*0.9)"));
  }
  const double h = 1e-6;
  for (const std::string& text : texts) {
    const int handle = Create(text);
    int pointsInDomain = 0;
    for (const double x : {-2.9, -0.35, 0.45, 1.9}) {
      for (const double y : {-1.7, -0.6, 0.0, 0.7, 1.3}) {
        // y = 0 is kept just for atan2 with positive x: the second argument is then 0 and the
        // angle is still smooth, so the derivative must not divide by y.
        if (y == 0 && !(text.starts_with("atan2") && x > 0)) continue;
        // A negative second argument is no valid width for lsqrta, and points outside a function's
        // domain have no derivative to compare.
        if ((y < 0 && text.starts_with("lsqrta")) || !Succeeds(handle, x, y)) continue;
        SCOPED_TRACE(testing::Message() << text << " at " << x << ", " << y);
        // The remaining y are fractional, so a negative base has no real power.
        if (x < 0 && text == "x^y") continue;
        ++pointsInDomain;
        // While output is being produced a division by zero makes the call fail; at other times it
        // passes with a substitute. Setting the flag exposes a derivative formula that divides by
        // zero at this point.
        system.runFlags.SetInOutput();
        ASSERT_TRUE(expevald(system, handle, 1, std::array{x, y}, result));
        const double byX = result;
        ASSERT_TRUE(expevald(system, handle, 2, std::array{x, y}, result));
        system.runFlags.ClearInOutput();
        // A central difference has an error of order h^2, so with h = 1e-6 rounding dominates, and
        // the tolerance leaves room for it.
        EXPECT_NEAR(byX, (Value(handle, x + h, y) - Value(handle, x - h, y)) / (2 * h), 1e-6);
        EXPECT_NEAR(result, (Value(handle, x, y + h) - Value(handle, x, y - h)) / (2 * h), 1e-6);
      }
    }
    // Without this a function whose points were all skipped would pass untested. acosh(x*y) needs
    // x*y >= 1 and has exactly four such points, such as 1.9 * 0.7 = 1.33.
    EXPECT_GE(pointsInDomain, 4) << text;
  }
}

TEST_F(ExpressionTest, HigherDerivatives) {
  const std::array point{2.0, 3.0};
  const int handle = Create("x^3*y^2");
  // At (2, 3) the second derivatives are 6xy^2 = 108, 6x^2y = 72 in either order, and 2x^3 = 16.
  const std::tuple<int, int, double> cases[] = {{1, 1, 108}, {1, 2, 72}, {2, 1, 72}, {2, 2, 16}};
  for (const auto& [first, second, expected] : cases) {
    ASSERT_TRUE(expevald2(system, handle, first, second, point, result));
    EXPECT_DOUBLE_EQ(result, expected);
  }
  // The array lists the variables to differentiate by, one after another: by x, y and x again
  // gives 12xy, which is also 72 here.
  EXPECT_DOUBLE_EQ(Value(CreateDerivativeExpression(system, "x^3*y^2", {"x", "y"}, std::array{1, 2, 1}), 2, 3), 72);

  EXPECT_FALSE(expevald(system, handle, 3, point, result));
  EXPECT_FALSE(expevald2(system, handle, 1, 0, point, result));
  // The index 2 is out of range because this expression declares one variable.
  EXPECT_EQ(CreateDerivativeExpression(system, "x", {"x"}, std::array{1, 2}), -1);
  EXPECT_EQ(printed.errors,
            "Call to expevald with invalid derivation index 3\n"
            "Call to expevald2 with invalid derivation indexes (1 and 0)\n"
            "The derivation index 2 is 2 and is out of range [1,1]");
}

TEST_F(ExpressionTest, DerivativeThatWouldExhaustMemoryIsRefused) {
  const std::array point{1.0, 0.0};
  // A product of 300 factors, so x^300 in effect. Its first derivative is accepted and is 300 at x
  // = 1; differentiating the resulting sum of products once more exceeds the size limit.
  const std::string power = Repeat("x*", 299) + "x";
  const int handle = Create(power);
  ASSERT_TRUE(expevald(system, handle, 1, point, result));
  EXPECT_FALSE(expevald2(system, handle, 1, 1, point, result));
  // The repeated call must be refused and reported again, not find a half-built derivative.
  EXPECT_FALSE(expevald2(system, handle, 1, 1, point, result));
  EXPECT_EQ(CreateDerivativeExpression(system, power, {"x"}, std::array{1, 1, 1}), -1);

  // x stands in both arguments at each of the 1999 levels. The expression itself is accepted, but
  // already its first derivative is too large.
  const int nested = Create(Repeat("sabs(", 1999) + "x" + Repeat(",x)", 1999));
  EXPECT_FALSE(expevald(system, nested, 1, point, result));
  EXPECT_FALSE(expevald2(system, nested, 1, 2, point, result));
  EXPECT_EQ(printed.errors, Repeat("The derivative of the expression is too large.\n", 5));
  // Five refusals later the number from the one successful call is still there, so a refused call
  // writes no result.
  EXPECT_EQ(result, 300);
}

TEST_F(ExpressionTest, FaultInSimplifyingADerivativeIsReportedOnce) {
  // The derivative of a^x contains log(a), and simplifying log(-2) fails.
  const int handle = Create("(-2)^x");
  EXPECT_FALSE(expevald(system, handle, 1, std::array{2.0, 0.0}, result));
  EXPECT_THAT(printed.TakeErrors(), HasSubstr("log(-2.000000).\nexpevald: erorr during expression simplification.\n"));
  // The second call prints nothing, so the fault is remembered with the expression.
  expevald(system, handle, 1, std::array{2.0, 0.0}, result);
  EXPECT_EQ(printed.errors, "");
}

TEST_F(ExpressionTest, LockedEvaluationKeepsItsBranchAndReportsTheChange) {
  struct Case {
    const char* text;
    // A branch is chosen at from and the input then moves to to; locked is the value on the old
    // branch and free that on the proper one. For max(x,1), x is chosen at 2, so at 0.5 the locked
    // value is 0.5 and the free value 1.
    double from, to, locked, free;
  };
  const Case cases[] = {
      {"x>0", 1, -1, 1, 0},        {"x==0", -1, 1, 0, 0},         {"floor(x)", 1.2, 2.7, 1, 2},
      {"abs(x)", 1, -2, -2, 2},    {"max(x,1)", 2, 0.5, 0.5, 1},  {"mod(x,3)", 2, 4, 4, 1},
      {"sign(2,x)", 1, -1, 2, -2}, {"lsqrta(x,1)", 0.5, 4, 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const int handle = Create(c.text);
    const int unlockable = Create(c.text);
    // Flag 0 switches branch keeping off for this handle, so it gives the free value even while
    // recording.
    exphandledisc(system, unlockable, 0);
    Enter(CallFlag::free);
    Value(handle, c.from);
    Value(unlockable, c.from);

    Enter(CallFlag::recording);
    // Evaluating again on the same branch must not count as a change; the check below would catch
    // it.
    Value(handle, c.from);
    EXPECT_EQ(Value(unlockable, c.to), c.free);
    EXPECT_EQ(Value(Create(c.text), c.to), c.free) << "a node without a branch chooses one";
    EXPECT_FALSE(ChangeReported());
    EXPECT_EQ(Value(handle, c.to), c.locked);
    EXPECT_TRUE(ChangeReported());

    // Back in free mode the handle chooses its branch anew, so keeping the old one was temporary.
    Enter(CallFlag::free);
    EXPECT_EQ(Value(handle, c.to), c.free);
  }
}

TEST_F(ExpressionTest, OutsideADomainGivesASubstitute) {
  system.runFlags.SetInOutput();
  // The third number is the value delivered despite the error: sqrt(-4) gives -sqrt(4) = -2, a
  // division by zero 1e30, and mod with the divisor -1 returns its first argument, 5.
  const std::tuple<const char*, double, double> cases[] = {
      {"sqrt(x)", -4, -2}, {"log(x)", 0, -1e30}, {"acos(x)", 2, 0}, {"atanh(x)", 1, 1e30}, {"acosh(x)", 0, 0},
      {"2/x", 0, 1e30},    {"x^-1", 0, 1e30},    {"x^0.5", -8, 0},  {"mod(5,x)", -1, 5},
  };
  for (const auto& [text, x, substitute] : cases) {
    EXPECT_FALSE(Succeeds(Create(text), x)) << text;
    EXPECT_EQ(result, substitute) << text;
    // The message lists the inputs, including y, which these expressions do not use.
    EXPECT_THAT(printed.TakeErrors(), testing::AllOf(HasSubstr("evaluation error"), HasSubstr("y = 0.000000\n")));
  }

  system.runFlags.ClearInOutput();
  // The same division by zero counts as a success once no output is being produced.
  EXPECT_TRUE(Succeeds(Create("2/x"), 0));
  const int root = Create("sqrt(x)");
  // Evaluating at 1 records that the argument was inside the domain, which the later call at -4
  // depends on.
  Value(root, 1);
  const int steps = Create("floor(x)");
  Value(steps, NAN);
  Enter(CallFlag::recording);
  // NaN is unequal to itself, so a plain comparison with the previous step would report a change
  // here.
  Value(steps, NAN);
  // A new expression has no earlier state to leave, so being outside the domain while recording is
  // neither an error nor a change.
  EXPECT_TRUE(Succeeds(Create("log(x)"), -4));
  EXPECT_FALSE(ChangeReported());
  // This one was inside the domain before: the call succeeds while recording, but leaving the
  // domain is reported as a change.
  EXPECT_TRUE(Succeeds(root, -4));
  EXPECT_TRUE(ChangeReported());

  Enter(CallFlag::free);
  // Level 2 silences messages without turning failures into successes. It also lets the constant
  // 1/0 be created, with the substitute 1e30. Level 3 does not exist.
  ASSERT_TRUE(expsetquieteval(system, 2));
  EXPECT_FALSE(Succeeds(root, -4));
  EXPECT_EQ(Value(Create("1/0"), 0), 1e30);
  EXPECT_EQ(printed.errors, "");
  EXPECT_FALSE(expsetquieteval(system, 3));
}

TEST_F(ExpressionTest, HandlesAreReusedAndEndWithTheRun) {
  EXPECT_EQ(Create("x"), 0);
  EXPECT_EQ(Create("y"), 1);
  EXPECT_TRUE(expfree(system, 0));
  EXPECT_FALSE(Succeeds(0, 1));
  EXPECT_EQ(printed.errors, "Call to expeval with invalid index 0\nNo binary tree created with this index\n");
  // The freed handle 0 is given out before a new number is used.
  EXPECT_EQ(Create("2*x"), 0);
  // The expression was declared with two variables, so one input is refused.
  EXPECT_FALSE(expeval(system, 1, std::array{1.0}, result));
  EXPECT_FALSE(exphandledisc(system, 1, 2));

  QelcallAtEnd(system, 0);
  EXPECT_THAT(FatalMessageOf([&] { Value(1, 0); }), HasSubstr("Terminating Program"));
}

TEST_F(ExpressionTest, GlobalParametersAreFrozenAtParsing) {
  InstallGlobalParamEvaluator(context);
  std::string message;
  AddGlobalParam(system, "pitch", "2*3", GlobalParamType::real, message);
  AddGlobalParam(system, "x", "PITCH+1", GlobalParamType::real, message);
  // A parameter cannot be used between being added and being evaluated, since parsing needs its
  // number.
  EXPECT_EQ(Create("pitch"), -1) << "it has no value yet";
  ASSERT_TRUE(EvaluateGlobalParams(system, HostValues::keep, message));
  // Names ignore case: PITCH + 1 is 6 + 1 = 7, and 7 / 2 = 3.5.
  EXPECT_EQ(EvaluateGlobalParamExpression(system, "x/2"), 3.5);

  // x is a declared variable here and hides the global parameter x, while pitch is replaced by 6
  // at once. The later change to 100 therefore has no effect: 6 * 2 = 12.
  const int handle = Create("pitch*x");
  ChangeOrAddRealGlobalParamValue(system, "pitch", 100, false);
  EXPECT_EQ(Value(handle, 2), 12);
}

TEST_F(ExpressionTest, UnitExpressions) {
  const int handle = CreateCheckedExpression(system, "kW*s^-2/mW**3", {"mW", "kW", "s"});
  // Each unit contributes its number times its power: kW 10, s -2 * 100 and mW -3 * 1. The numbers
  // 1, 10 and 100 make a mix-up of units visible.
  EXPECT_EQ(EvaluateUnitPowers(system, handle, std::array{1, 10, 100}), 10 - 200 - 3);
  // A sum of units has no single set of powers, so there is no value.
  EXPECT_EQ(EvaluateUnitPowers(system, Create("x+y"), std::array{1, 1}), std::nullopt);
  EXPECT_THAT(printed.errors, HasSubstr("tree type 6 not defined"));
}

TEST_F(ExpressionTest, AxisExpressionsRescaleATable) {
  // The axes lie end to end, two points and then three, and the values run fastest along the first
  // axis.
  std::array axes{1.0, 2.0, 10.0, 20.0, 30.0};
  std::array values{0.0, 1.0, 2.0, 3.0, 4.0, 5.0};
  const auto apply = [&](const char* post) {
    return ApplyAxisExpressions(system, std::array{2, 3}, axes, values, std::vector<std::string>{"100*a", "a"}, post,
                                {"a", "b", "v"});
  };
  ASSERT_TRUE(apply("a+b+v"));
  // In a pre-expression the axis's own points are used even if another axis is named. Axis 2 given
  // as a keeps 10, 20, 30 and draws this notice.
  EXPECT_THAT(printed.errors, HasSubstr("The pre-expression is 'a' for axis 2."));
  EXPECT_THAT(axes, ElementsAre(100, 200, 10, 20, 30));
  // The post-expression sees the rescaled axes: the second value is 200 + 10 + 1 = 211.
  EXPECT_THAT(values, ElementsAre(110, 211, 122, 223, 134, 235));
  EXPECT_FALSE(apply("w"));
}

}  // namespace
}  // namespace qel
