// The functions that an expression may call. This one table serves parsing, folding, evaluation and differentiation.
#pragma once

#include <span>
#include <string_view>

#include "runtime/data/expressions/tree.hpp"

namespace qel {

class TreeEvaluation;

enum class Arity { one, two, any };

// One call of a function.
struct FunctionCall {
  TreeEvaluation& evaluation;
  ExprTreeNode& node;
  double a;  // the first of two arguments
  double u;  // the second, or the only one
};

struct ExprFunction {
  const char* name;
  Arity arity;
  double (*value)(const FunctionCall& call);
  std::string_view derivative;  // an expression in the arguments a and u and their derivatives da and du
};

std::span<const ExprFunction> ExprFunctions();

inline const ExprFunction& FunctionOf(const ExprTreeNode& node) { return ExprFunctions()[node.index]; }

}  // namespace qel
