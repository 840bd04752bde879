// From the text of an expression to its tree.
//
// From loosest to tightest the operators are || then && then == != then < <= > >= then + - then * / and last ^ or **,
// which alone groups to the right. Spaces are dropped before anything else, so they never separate tokens.
#pragma once

#include <string>
#include <string_view>

#include "runtime/data/expressions/tokens.hpp"
#include "runtime/data/expressions/tree.hpp"

namespace qel {

// Trees are walked recursively; this bound on the nesting of brackets and on a tree's depth protects the host's stack.
inline constexpr int maxExpressionDepth = 2000;

// `quiet` silences the messages that point at a place in the text, but no others.

// Whether the name, from which it removes any spaces, is a letter followed by letters, digits and underscores.
bool CheckVariableName(std::string& name, bool quiet);

// Null when the text is refused.
ExprTree ParseExpression(std::string_view text, const NameScope& scope, bool quiet);

}  // namespace qel
