// Each rule is itself an expression in the operands a and u of a node and their derivatives da and du.
#include "runtime/data/expressions/differentiate.hpp"

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/data/expressions/functions.hpp"
#include "runtime/data/expressions/parser.hpp"
#include "runtime/data/expressions/simplify.hpp"

namespace qel {
namespace {

// a, u, da and du. The derivatives, which appear at most once in a rule, are moved into it; the operands are copied.
struct Operands {
  const ExprTreeNode& node;
  std::array<ExprTree, 2> derivatives;
};

std::string_view RuleFor(const ExprTreeNode& node, const ExprTreeNode& du) {
  switch (node.kind) {
    case NodeKind::function:
      return FunctionOf(node).derivative;
    case NodeKind::sum:
      return "da + du";
    case NodeKind::difference:
      return "da - du";
    case NodeKind::product:
      return "da*u + a*du";
    case NodeKind::quotient:
      return "(u*da - a*du) / u^2";
    case NodeKind::power:
      // The general rule needs a positive base.
      return du.isConstant(0) ? "u*da * a^(u-1)" : "(du*log(a) + u*da/a) * a^u";
    default:
      return "0";
  }
}

void Substitute(ExprTree& rule, Operands& operands) {
  if (!rule) return;
  if (rule->kind != NodeKind::variable) {
    Substitute(rule->left, operands);
    Substitute(rule->right, operands);
  } else if (rule->index < 2) {
    rule = CopyTree(rule->index == 0 ? *operands.node.left : *operands.node.right);
  } else {
    rule = std::move(operands.derivatives[rule->index - 2]);
  }
}

ExprTree ApplyRule(Operands& operands) {
  const std::string names[] = {"a", "u", "da", "du"};
  ExprTree rule = ParseExpression(RuleFor(operands.node, *operands.derivatives[1]), {names}, false);
  Substitute(rule, operands);
  return rule;
}

}  // namespace

ExprTree DifferentiateBinaryTree(GlobalSystem& system, const ExprTreeNode& tree, int variable, QuietLevel quietLevel) {
  if (!tree.right) return NewConstantNode(tree.kind == NodeKind::variable && tree.index == variable);
  Operands operands{tree};
  auto& [da, du] = operands.derivatives;
  if (tree.left) da = DifferentiateBinaryTree(system, *tree.left, variable, quietLevel);
  du = DifferentiateBinaryTree(system, *tree.right, variable, quietLevel);
  if (tree.kind == NodeKind::power) LocalSimplifyTree(system, du, quietLevel);
  return ApplyRule(operands);
}

}  // namespace qel
