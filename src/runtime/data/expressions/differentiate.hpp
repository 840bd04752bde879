// Symbolic differentiation of an expression tree.
#pragma once

#include "runtime/core/global_system.hpp"
#include "runtime/data/expressions/evaluation.hpp"
#include "runtime/data/expressions/tree.hpp"

namespace qel {

// The chain and product rules copy their operands, so the derivative of a tree of n nodes may have n^2 and the second
// n^3. This bound keeps a text of a few kilobytes from taking all of the host's memory.
inline constexpr int maxDerivativeNodes = 250'000;

// The partial derivative with respect to a variable counted from 0, not yet simplified; null if it is too large.
ExprTree DifferentiateBinaryTree(GlobalSystem& system, const ExprTreeNode& tree, int variable, QuietLevel quietLevel);

}  // namespace qel
