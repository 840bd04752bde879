/*
 * Every node is made in one place, which copies kind, index and value from a pattern and leaves
 * the branch empty.
 */
#include "runtime/data/expressions/tree.hpp"

#include <utility>

namespace qel {

ExprTree NewConstantNode(double value) { return NewNodeLike({.kind = NodeKind::constant, .value = value}, {}, {}); }

ExprTree NewNodeLike(const ExprTreeNode& pattern, ExprTree left, ExprTree right) {
  return std::make_unique<ExprTreeNode>(pattern.kind, pattern.index, pattern.value, std::nullopt, std::move(left),
                                        std::move(right));
}

// Recursion goes as deep as the tree, and a missing operand stays null.
ExprTree CopyTree(const ExprTreeNode& tree) {
  return NewNodeLike(tree, tree.left ? CopyTree(*tree.left) : nullptr, tree.right ? CopyTree(*tree.right) : nullptr);
}

}  // namespace qel
