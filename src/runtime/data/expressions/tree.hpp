// The tree of a parsed expression, which the evaluator, the simplifier and the differentiator walk.
#pragma once

#include <memory>
#include <optional>

namespace qel {

// The numbers appear in messages.
enum class NodeKind {
  function = 1,
  variable = 2,
  constant = 3,
  sum = 6,
  difference = 7,
  product = 8,
  quotient = 9,
  power = 10,
  greater = 12,
  greaterOrEqual = 13,
  less = 14,
  lessOrEqual = 15,
  equal = 16,
  notEqual = 17,
  logicalAnd = 18,
  logicalOr = 19,
};

struct ExprTreeNode;
using ExprTree = std::unique_ptr<ExprTreeNode>;

// A function of one argument has only `right`; max and min of more than two are chains through `right`.
struct ExprTreeNode {
  NodeKind kind;
  int index = -1;                // position in the function table, or among the variables
  double value = 0;              // of a constant
  std::optional<double> branch;  // what the last free evaluation chose at a node whose result can jump
  ExprTree left;
  ExprTree right;

  bool isConstant() const { return kind == NodeKind::constant; }
  bool isConstant(double number) const { return isConstant() && value == number; }
};

ExprTree NewConstantNode(double value);

// An operator or a function call like `pattern`, over other operands.
ExprTree NewNodeLike(const ExprTreeNode& pattern, ExprTree left, ExprTree right);

// The copy has chosen no branches yet.
ExprTree CopyTree(const ExprTreeNode& tree);

}  // namespace qel
