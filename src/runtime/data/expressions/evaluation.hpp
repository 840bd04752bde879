// Evaluating an expression tree inside an integrator.
//
// A node whose result can jump remembers its branch. While discontinuities are locked it keeps that branch and flags
// a change instead, so that the integrator can locate the crossing. An operation outside its domain gives a finite
// substitute and marks the evaluation as failed.
#pragma once

#include <optional>
#include <span>

#include "runtime/core/global_system.hpp"
#include "runtime/data/expressions/tree.hpp"

namespace qel {

// Stands in for an infinite result.
inline constexpr double hugeSubstitute = 1e30;

enum class QuietLevel {
  strict = 0,    // an expression whose constants cannot be folded is refused
  tolerant = 1,  // it is accepted, with substitutes
  silent = 2,    // and nothing is printed, nor a change flagged at the edge of a domain
};

enum class DomainSide { below = -1, inside = 0, above = 1 };

// One pass over a tree.
class TreeEvaluation {
 public:
  enum class Purpose {
    folding,   // of constants, once, whatever the run is doing
    free,      // branches always follow the operands
    lockable,  // branches are kept while discontinuities are locked
  };

  TreeEvaluation(GlobalSystem& system, QuietLevel quietLevel, Purpose purpose, std::span<const double> values = {})
      : system_(system), quietLevel_(quietLevel), purpose_(purpose), values_(values) {}

  double EvaluateTree(ExprTreeNode& node);

  bool ok() const { return ok_; }
  bool changed() const { return changed_; }

  // The rest serves the entries of the function table.

  GlobalSystem& system() const { return system_; }
  bool folding() const { return purpose_ == Purpose::folding; }
  bool atOutputTime() const;

  // A node that has never chosen a branch has none to keep.
  bool KeepsBranch(const ExprTreeNode& node) const;

  // The branch to compute with, given the one that the operands ask for.
  double Choose(ExprTreeNode& node, double wanted);

  void LeaveDomain(ExprTreeNode& node, DomainSide side, double argument);

  [[gnu::format(printf, 2, 3)]] void Fail(const char* format, ...);

 private:
  double ApplyOperator(ExprTreeNode& node, double x, double y);
  double Divide(double x, double y);
  double Power(double x, double y);
  bool ArithmeticFaultCounts() const;

  GlobalSystem& system_;
  QuietLevel quietLevel_;
  Purpose purpose_;
  std::span<const double> values_;
  bool ok_ = true;
  bool changed_ = false;
};

// The exponent of one base dimension in a unit expression, given its exponent in each variable's unit.
// Nothing, after a message, unless the expression is made of products, quotients and powers.
std::optional<int> LocalEvaluateUnitPowers(const ExprTreeNode& node, std::span<const int> powers);

}  // namespace qel
