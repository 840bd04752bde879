/*
 * Holds the table that gives the functions of an expression their value and their derivative rule.
 * A node stores its row as an index, and FunctionOf leads from there to the value function, which
 * gets the arguments and the node in one FunctionCall. Functions with a jump or kink work through
 * the node's branch, which holds the choice, step or wrap count to keep while locked. Those with a
 * bounded domain mark there that the argument is inside, and otherwise call LeaveDomain. The rules
 * are expressions themselves and may call functions of the same table.
 */
#include "runtime/data/expressions/functions.hpp"

#include <cmath>

#include "runtime/core/limits.hpp"
#include "runtime/core/numbers.hpp"
#include "runtime/data/expressions/evaluation.hpp"

namespace qel {
namespace {

using Call = const FunctionCall&;

constexpr double smallestModulus = 1e-6;

// The wrapped function is a template argument because a table row holds a plain function pointer,
// with nowhere to store a second one.
template <double (*function)(double)>
double Smooth(Call call) {
  return function(call.u);
}

double Atan2(Call call) { return std::atan2(call.a, call.u); }

// The width grows with the limit, from 1e-6 at 0 to 1e-4 at 99 or -99. The added 1 keeps it from
// vanishing at a limit of 0.
double BlendWidth(double limit) { return (1 + std::abs(limit)) * 1e-6; }
double SmoothMin(Call call) { return SmoothUpperLimit(call.a, call.u, BlendWidth(call.u)); }
double SmoothMax(Call call) { return SmoothLowerLimit(call.a, call.u, BlendWidth(call.u)); }
double SmoothMagnitude(Call call) { return SmoothAbs(call.a, call.u); }

// Functions with a bounded domain, which give a finite substitute outside it.

double Inside(Call call, double result) {
  // Set on each evaluation inside the domain, so that no older side remains in the node.
  call.node.branch = static_cast<double>(DomainSide::inside);
  return result;
}

double Outside(Call call, DomainSide side, double substitute) {
  call.evaluation.LeaveDomain(call.node, side, call.u);
  return substitute;
}

template <double (*function)(double)>
double InverseCircular(Call call) {
  // The substitute is the value at the nearer end, so the result stays continuous: asin(1.2) gives
  // asin(1), about 1.571.
  if (call.u < -1) return Outside(call, DomainSide::below, function(-1));
  if (call.u > 1) return Outside(call, DomainSide::above, function(1));
  return Inside(call, function(call.u));
}

template <double (*function)(double)>
double Logarithm(Call call) {
  return call.u <= 0 ? Outside(call, DomainSide::below, -hugeSubstitute) : Inside(call, function(call.u));
}

double Sqrt(Call call) {
  // An evaluation continues the root as an odd function, so sqrt(-4) gives -2, whereas folding a
  // constant -4 gives 0.
  if (call.u < 0) return Outside(call, DomainSide::below, call.evaluation.folding() ? 0 : -std::sqrt(-call.u));
  return Inside(call, std::sqrt(call.u));
}

double Acosh(Call call) { return call.u < 1 ? Outside(call, DomainSide::below, 0) : Inside(call, std::acosh(call.u)); }

double Atanh(Call call) {
  if (call.u <= -1) return Outside(call, DomainSide::below, -hugeSubstitute);
  if (call.u >= 1) return Outside(call, DomainSide::above, hugeSubstitute);
  return Inside(call, std::atanh(call.u));
}

// Functions with a jump or a kink, which keep their branch while discontinuities are locked.

bool Holds(Call call, bool condition) { return call.evaluation.Choose(call.node, condition) != 0; }

// The branch decides, not the present sign, so the result can be negative while the branch is
// held.
double Abs(Call call) { return Holds(call, call.u >= 0) ? call.u : -call.u; }
// The size of a with the sign of u, where 0 counts as positive: sign(3,-2) gives -3.
double Sign(Call call) { return Holds(call, call.u >= 0) ? std::abs(call.a) : -std::abs(call.a); }
// On a tie max takes a and min takes u; maxRule and minRule make the same choice.
double Max(Call call) { return Holds(call, call.u <= call.a) ? call.a : call.u; }
double Min(Call call) { return Holds(call, call.u <= call.a) ? call.u : call.a; }

template <double (*function)(double)>
double Stepped(Call call) {
  // The step's value itself serves as the branch, so a floor taken at 2.9 stays 2 while locked,
  // even when u reaches 3.1.
  return call.evaluation.Choose(call.node, function(call.u));
}

double FoldLinearisedSqrt(Call call) {
  const double x = call.a;
  const double critical = call.u;
  // Linear between -critical and critical: with critical 4, x = 9 gives 3, x = 1 gives 0.5 and x =
  // -9 gives -3. With critical -4, x = -1 reaches the first root, and the check below catches the
  // NaN.
  const double root = x >= critical ? std::sqrt(x) : x >= -critical ? x / std::sqrt(critical) : -std::sqrt(-x);
  if (!IsBadNumber(root)) return root;
  call.evaluation.Fail("Attempt to compute lsqrta(%lf,%lf).\n", x, critical);
  return 0;
}

double LinearisedSqrt(Call call) {
  if (call.evaluation.folding()) return FoldLinearisedSqrt(call);
  int branch = static_cast<int>(call.node.branch.value_or(0));
  const double root =
      lsqrta(call.evaluation.system().discontinuity, call.a, call.u, branch, call.evaluation.KeepsBranch(call.node));
  call.node.branch = branch;
  return root;
}

// Into [0, modulus), whereas an evaluation leaves the modulus itself unwrapped.
double FoldMod(double x, double modulus) {
  if (modulus <= 0 || IsBadNumber(x)) return x;
  const double rest = std::fmod(x, modulus);
  // The remainder of fmod has the sign of x, so -1 by 3 leaves -1, which becomes 2. The second
  // fmod is for a tiny negative rest, where adding the modulus can round to the modulus itself and
  // must give 0.
  return rest < 0 ? std::fmod(rest + modulus, modulus) : rest;
}

double Mod(Call call) {
  TreeEvaluation& evaluation = call.evaluation;
  if (evaluation.folding()) return FoldMod(call.a, call.u);
  // Too small a modulus is an error only at output times; at others it is passed on to modulo.
  if (call.u < smallestModulus && evaluation.atOutputTime()) {
    evaluation.Fail("\n\nExpression evaluation error : too small or negative modulo %f\n", call.u);
    return call.a;
  }
  double wraps = call.node.branch.value_or(0);
  const double rest = modulo(evaluation.system(), call.a, 0, 0, call.u, wraps, evaluation.KeepsBranch(call.node));
  call.node.branch = wraps;
  return rest;
}

// Comparisons count as 1 or 0 and so select the piece: for u = -3 the factor is 2*0 - 1 = -1.
constexpr std::string_view absRule = "du * (2*(u>=0) - 1)";
constexpr std::string_view maxRule = "da*(a>=u) + du*(a<u)";
constexpr std::string_view minRule = "da*(a<u) + du*(a>=u)";

// Every piece of a piecewise rule is evaluated, also where its condition is 0, so each must be defined everywhere.
constexpr std::string_view lsqrtaRule =
    "da * ((abs(a)>u) / (2*sqrt(max(abs(a),u))) + (abs(a)<=u) / sqrt(u)) - du * (abs(a)<=u) * a / (2*u*sqrt(u))";
// The term (u==0) turns a divisor of 0 into 1. For a = 1 and u = 2 the rule comes to 0.5*da +
// 0.375*du.
constexpr std::string_view sabsRule =
    "da * ((a>=u) - (a<u && a<=-u) + (abs(a)<u) * a / (u + (u==0))) + du * (abs(a)<u) * (1 - (a / (u + (u==0)))^2) / 2";

// A row with Arity::any must not depend on the order or grouping of its arguments, since the
// parser nests them in pairs and SameTree lets them swap. The rows smin and smax use the rules of
// min and max, without the blend.
constexpr ExprFunction functions[] = {
    {"sin", Arity::one, Smooth<std::sin>, "du * cos(u)"},
    {"cos", Arity::one, Smooth<std::cos>, "-du * sin(u)"},
    {"tan", Arity::one, Smooth<std::tan>, "du / (cos(u)*cos(u))"},
    {"asin", Arity::one, InverseCircular<std::asin>, "du / sqrt(1 - u^2)"},
    {"acos", Arity::one, InverseCircular<std::acos>, "-(du / sqrt(1 - u^2))"},
    {"atan", Arity::one, Smooth<std::atan>, "du / (1 + u^2)"},
    {"atan2", Arity::two, Atan2, "(u*da - a*du) / (a^2 + u^2)"},
    {"abs", Arity::one, Abs, absRule},
    {"fabs", Arity::one, Abs, absRule},
    {"sqrt", Arity::one, Sqrt, "du / (sqrt(u)*2)"},
    {"exp", Arity::one, Smooth<std::exp>, "du * exp(u)"},
    {"log", Arity::one, Logarithm<std::log>, "du / u"},
    {"log10", Arity::one, Logarithm<std::log10>, "du / (u*log(10))"},
    {"max", Arity::any, Max, maxRule},
    {"min", Arity::any, Min, minRule},
    {"sinh", Arity::one, Smooth<std::sinh>, "du * cosh(u)"},
    {"cosh", Arity::one, Smooth<std::cosh>, "du * sinh(u)"},
    {"tanh", Arity::one, Smooth<std::tanh>, "du * (1 - tanh(u)^2)"},
    {"asinh", Arity::one, Smooth<std::asinh>, "du / sqrt(u^2 + 1)"},
    {"acosh", Arity::one, Acosh, "du / sqrt(u^2 - 1)"},
    {"atanh", Arity::one, Atanh, "du / (1 - u^2)"},
    {"sign", Arity::two, Sign, "da * sign(1,a) * sign(1,u)"},
    {"lsqrta", Arity::two, LinearisedSqrt, lsqrtaRule},
    {"mod", Arity::two, Mod, "da - du * (u>0) * floor(a/u)"},
    {"floor", Arity::one, Stepped<std::floor>, "0"},
    {"ceil", Arity::one, Stepped<std::ceil>, "0"},
    {"round", Arity::one, Stepped<RoundHalfUp>, "0"},
    {"smin", Arity::two, SmoothMin, minRule},
    {"smax", Arity::two, SmoothMax, maxRule},
    {"sabs", Arity::two, SmoothMagnitude, sabsRule},
};

}  // namespace

std::span<const ExprFunction> ExprFunctions() { return functions; }

}  // namespace qel
