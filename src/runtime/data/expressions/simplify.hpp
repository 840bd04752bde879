// Folding the constant parts of an expression tree and removing its neutral operations.
#pragma once

#include "runtime/core/global_system.hpp"
#include "runtime/data/expressions/evaluation.hpp"
#include "runtime/data/expressions/tree.hpp"

namespace qel {

// False when a constant operation lay outside its domain. A finite substitute then takes its place, and the nodes
// above it are left as they are.
bool LocalSimplifyTree(GlobalSystem& system, ExprTree& tree, QuietLevel quietLevel);

}  // namespace qel
