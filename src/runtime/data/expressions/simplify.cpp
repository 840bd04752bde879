/*
 * Shortens a tree from the leaves up, so that a result from below can make the operation above it
 * constant or neutral. LocalSimplifyTree folds an operation with constant operands through
 * TreeEvaluation and otherwise tries Shortcut: x + (2-2) becomes x + 0 and then x.
 */
#include "runtime/data/expressions/simplify.hpp"

#include <utility>

#include "runtime/data/expressions/functions.hpp"

namespace qel {
namespace {

bool Commutes(const ExprTreeNode& node) {
  if (node.kind == NodeKind::function) return FunctionOf(node).arity == Arity::any;
  return node.kind == NodeKind::sum || node.kind == NodeKind::product;
}

bool SameTree(const ExprTree& a, const ExprTree& b) {
  if (!a || !b) return !a && !b;
  if (a->kind != b->kind || a->index != b->index || a->value != b->value) return false;
  if (SameTree(a->left, b->left) && SameTree(a->right, b->right)) return true;
  // Tries the operands crosswise, so a+b matches b+a and their difference becomes 0.
  return Commutes(*a) && SameTree(a->left, b->right) && SameTree(a->right, b->left);
}

// What the operation comes to without being carried out; null if it is needed.
ExprTree Shortcut(ExprTreeNode& node) {
  // The result may be moved out of the node, which then lacks an operand and must be replaced by
  // the caller.
  ExprTree& x = node.left;
  ExprTree& y = node.right;
  switch (node.kind) {
    case NodeKind::sum:
      if (y->isConstant(0)) return std::move(x);
      return x->isConstant(0) ? std::move(y) : nullptr;
    case NodeKind::difference:
      if (y->isConstant(0)) return std::move(x);
      return SameTree(x, y) ? NewConstantNode(0) : nullptr;
    case NodeKind::product:
      if (y->isConstant(1) || x->isConstant(0)) return std::move(x);
      return x->isConstant(1) || y->isConstant(0) ? std::move(y) : nullptr;
    case NodeKind::quotient:
      if (y->isConstant(1) || x->isConstant(0)) return std::move(x);
      return SameTree(x, y) ? NewConstantNode(1) : nullptr;
    case NodeKind::power:
      return y->isConstant(1) ? std::move(x) : nullptr;
    default:
      return nullptr;
  }
}

}  // namespace

bool LocalSimplifyTree(GlobalSystem& system, ExprTree& tree, QuietLevel quietLevel) {
  // A node without a right child is a leaf; a function of one argument keeps it there.
  if (!tree || !tree->right) return true;
  // Both sides are simplified before either result is tested, so a failure on the left does not
  // leave the right untouched.
  const bool leftOk = LocalSimplifyTree(system, tree->left, quietLevel);
  const bool rightOk = LocalSimplifyTree(system, tree->right, quietLevel);
  if (!leftOk || !rightOk) return false;

  if (tree->right->isConstant() && (!tree->left || tree->left->isConstant())) {
    TreeEvaluation fold(system, quietLevel, TreeEvaluation::Purpose::folding);
    tree = NewConstantNode(fold.EvaluateTree(*tree));
    return fold.ok();
  }
  // The shorter tree is detached first, since the assignment destroys the node that held it.
  if (ExprTree shorter = Shortcut(*tree)) tree = std::move(shorter);
  return true;
}

}  // namespace qel
