/*
 * Computes an expression tree from the leaves up. Nodes whose result can jump go through Choose,
 * which records the branch wanted now or holds the recorded one and flags a change. Faults go
 * through Fail, which marks the pass as failed while the walk carries on with a substitute.
 * Neither mark is ever cleared, so one TreeEvaluation serves one pass.
 */
#include "runtime/data/expressions/evaluation.hpp"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "platform/c_locale.hpp"
#include "runtime/core/messages.hpp"
#include "runtime/core/numbers.hpp"
#include "runtime/data/expressions/functions.hpp"

namespace qel {
namespace {

// Equality has three branches, so that a step right across it is still seen as a change.
double Ordering(double x, double y) { return x < y ? -1 : x == y ? 0 : 1; }

}  // namespace

double TreeEvaluation::EvaluateTree(ExprTreeNode& node) {
  switch (node.kind) {
    case NodeKind::constant:
      return node.value;
    case NodeKind::variable:
      return values_[node.index];
    case NodeKind::function: {
      const double u = EvaluateTree(*node.right);
      const double a = node.left ? EvaluateTree(*node.left) : 0;
      return FunctionOf(node).value({*this, node, a, u});
    }
    default: {
      const double x = EvaluateTree(*node.left);
      // Both operands are computed even for the logical operators, so that the nodes beneath them
      // can still record or compare their branches.
      return ApplyOperator(node, x, EvaluateTree(*node.right));
    }
  }
}

double TreeEvaluation::ApplyOperator(ExprTreeNode& node, double x, double y) {
  switch (node.kind) {
    case NodeKind::sum:
      return x + y;
    case NodeKind::difference:
      return x - y;
    case NodeKind::product:
      return x * y;
    case NodeKind::quotient:
      return Divide(x, y);
    case NodeKind::power:
      return Power(x, y);
    case NodeKind::greater:
      return Choose(node, x > y);
    case NodeKind::greaterOrEqual:
      return Choose(node, x >= y);
    case NodeKind::less:
      return Choose(node, x < y);
    case NodeKind::lessOrEqual:
      return Choose(node, x <= y);
    case NodeKind::equal:
      // The test against 0 comes after Choose, so a locked node answers from its kept branch. With
      // y = 2 and x going from 1 to 3, the wanted branch goes from -1 to 1 and is flagged, though
      // x == y is false at both ends.
      return Choose(node, Ordering(x, y)) == 0;
    case NodeKind::notEqual:
      return Choose(node, Ordering(x, y)) != 0;
    case NodeKind::logicalAnd:
      return Choose(node, x != 0 && y != 0);
    default:
      return Choose(node, x != 0 || y != 0);
  }
}

double TreeEvaluation::Divide(double x, double y) {
  if (y != 0) return x / y;
  if (folding()) {
    Fail("Attempt to divide by zero.\n");
  } else if (ArithmeticFaultCounts()) {
    Fail("\n\nExpression evaluation error : attempt to divide by zero.\n");
  }
  // A zero numerator is not positive, so 0 / 0 gives -1e30.
  return x > 0 ? hugeSubstitute : -hugeSubstitute;
}

double TreeEvaluation::Power(double x, double y) {
  const double power = std::pow(x, y);
  if (!IsBadNumber(power)) return power;
  if (folding()) {
    Fail("Attempt to raise %lf to power %lf.\n", x, y);
  } else if (ArithmeticFaultCounts()) {
    Fail("\n\nExpression evaluation error : unable to raise %lf to power %lf\n", x, y);
  }
  return x == 0 && y < 0 ? hugeSubstitute : 0;
}

// A trial point of the integrator, or one beyond a discontinuity that it is about to locate, will never be a result.
bool TreeEvaluation::ArithmeticFaultCounts() const { return !changed_ && atOutputTime(); }

bool TreeEvaluation::atOutputTime() const { return system_.runFlags.IsInOutput(); }

bool TreeEvaluation::KeepsBranch(const ExprTreeNode& node) const {
  return purpose_ == Purpose::lockable && node.branch && !system_.discontinuity.IsFree();
}

// If x > 5 recorded 0 before the lock, x = 6 asks for 1: the result stays 0 and the change is
// flagged. Unlocked, the same call records 1 and flags nothing.
double TreeEvaluation::Choose(ExprTreeNode& node, double wanted) {
  if (!KeepsBranch(node)) node.branch = wanted;
  const double branch = node.branch.value_or(wanted);
  // A NaN differs even from itself, and would stop the integrator at every step.
  if (branch != wanted && !(std::isnan(branch) && std::isnan(wanted))) changed_ = true;
  return branch;
}

// Returns no value. With discontinuities free, leaving the domain is a failure. While they are
// locked, a first departure only sets the branch; a later one to a different side is flagged, and
// the recorded branch stays.
void TreeEvaluation::LeaveDomain(ExprTreeNode& node, DomainSide side, double argument) {
  const char* name = FunctionOf(node).name;
  const auto branch = static_cast<double>(side);
  if (folding()) {
    Fail("Attempt to compute %s(%lf).\n", name, argument);
  } else if (system_.discontinuity.IsFree()) {
    Fail("\n\nExpression evaluation error : unable to compute %s(%lf)\n", name, argument);
    node.branch = branch;
  } else if (!node.branch) {
    node.branch = branch;
  } else if (*node.branch != branch && quietLevel_ != QuietLevel::silent) {
    changed_ = true;
  }
}

void TreeEvaluation::Fail(const char* format, ...) {
  // Set before the quiet test, so that a silent failure still shows in ok().
  ok_ = false;
  if (quietLevel_ == QuietLevel::silent) return;
  va_list arguments;
  va_start(arguments, format);
  const std::string text = platform::FormatV(format, arguments);
  va_end(arguments);
  MessageFprintf(stderr, "%s", text.c_str());
}

std::optional<int> LocalEvaluateUnitPowers(const ExprTreeNode& node, std::span<const int> powers) {
  if (node.kind == NodeKind::variable) return powers[node.index];
  if (node.kind == NodeKind::constant) return TruncateToInt(node.value);
  if (node.kind != NodeKind::product && node.kind != NodeKind::quotient && node.kind != NodeKind::power) {
    MessageFprintf(stderr, "\nLocalEvaluateUnitPowers : tree type %d not defined.", static_cast<int>(node.kind));
    return std::nullopt;
  }
  // Exponents add in a product, subtract in a quotient and multiply in a power: a*b^2 with powers
  // 1 and -1 gives 1 + (-1 * 2) = -1. They are combined as doubles, since int could overflow.
  const std::optional<double> left = LocalEvaluateUnitPowers(*node.left, powers);
  const std::optional<double> right = LocalEvaluateUnitPowers(*node.right, powers);
  if (!left || !right) return std::nullopt;
  if (node.kind == NodeKind::power) return TruncateToInt(*left * *right);
  return TruncateToInt(node.kind == NodeKind::product ? *left + *right : *left - *right);
}

}  // namespace qel
