// Symbolic differentiation of an expression tree.
#pragma once

#include "runtime/core/global_system.hpp"
#include "runtime/data/expressions/evaluation.hpp"
#include "runtime/data/expressions/tree.hpp"

namespace qel {

// The partial derivative with respect to a variable counted from 0, not yet simplified.
ExprTree DifferentiateBinaryTree(GlobalSystem& system, const ExprTreeNode& tree, int variable, QuietLevel quietLevel);

}  // namespace qel
