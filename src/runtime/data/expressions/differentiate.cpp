// Each rule is itself an expression in the operands a and u of a node and their derivatives da and du.
#include "runtime/data/expressions/differentiate.hpp"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/data/expressions/functions.hpp"
#include "runtime/data/expressions/parser.hpp"
#include "runtime/data/expressions/simplify.hpp"

namespace qel {
namespace {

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

std::ptrdiff_t CountNodes(const ExprTree& tree) {
  return tree ? 1 + CountNodes(tree->left) + CountNodes(tree->right) : 0;
}

class Differentiator {
 public:
  Differentiator(GlobalSystem& system, int variable, QuietLevel quietLevel)
      : system_(system), variable_(variable), quietLevel_(quietLevel) {}

  ExprTree Differentiate(const ExprTreeNode& node) {
    if (!node.right) return NewConstantNode(node.kind == NodeKind::variable && node.index == variable_);
    Operands operands{node};
    if (node.left) operands.da = Differentiate(*node.left);
    operands.du = Differentiate(*node.right);
    return nodesLeft_ < 0 ? nullptr : ApplyRule(operands);
  }

 private:
  // The derivatives, which appear at most once in a rule, are moved into it; the node's operands are copied.
  struct Operands {
    const ExprTreeNode& node;
    ExprTree da;
    ExprTree du;
  };

  // Not inlined, so that the recursion above takes little stack.
  [[gnu::noinline]] ExprTree ApplyRule(Operands& operands) {
    if (operands.node.kind == NodeKind::power) LocalSimplifyTree(system_, operands.du, quietLevel_);
    ExprTree rule = ParseExpression(RuleFor(operands.node, *operands.du), {ruleNames_}, false);
    Substitute(rule, operands);
    return nodesLeft_ < 0 ? nullptr : std::move(rule);
  }

  void Substitute(ExprTree& rule, Operands& operands) {
    if (!rule) return;
    --nodesLeft_;
    if (rule->kind != NodeKind::variable) {
      Substitute(rule->left, operands);
      Substitute(rule->right, operands);
    } else if (const std::string& name = ruleNames_[rule->index]; name.starts_with('d')) {
      rule = std::move(name == "da" ? operands.da : operands.du);
    } else {
      rule = Copy(name == "a" ? operands.node.left : operands.node.right);
    }
  }

  ExprTree Copy(const ExprTree& operand) {
    nodesLeft_ -= CountNodes(operand);
    return nodesLeft_ < 0 ? nullptr : CopyTree(*operand);
  }

  const std::array<std::string, 4> ruleNames_ = {"a", "u", "da", "du"};
  GlobalSystem& system_;
  int variable_;
  QuietLevel quietLevel_;
  std::ptrdiff_t nodesLeft_ = maxDerivativeNodes;
};

}  // namespace

ExprTree DifferentiateBinaryTree(GlobalSystem& system, const ExprTreeNode& tree, int variable, QuietLevel quietLevel) {
  return Differentiator(system, variable, quietLevel).Differentiate(tree);
}

}  // namespace qel
