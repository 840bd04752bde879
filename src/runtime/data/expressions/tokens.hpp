// The words of an expression: operators, function names, variables and numbers.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/ascii.hpp"
#include "platform/c_locale.hpp"
#include "runtime/data/expressions/tree.hpp"

namespace qel {

// The value of the named constant, such as a global parameter, that a text starts with.
using ConstantResolver = std::function<std::optional<platform::Scanned<double>>(std::string_view text)>;

// What the names in a text may stand for.
struct NameScope {
  std::span<const std::string> variables;
  ConstantResolver constants;  // may be empty
};

struct Token {
  enum class Type { openingBracket, comma, negation, binaryOperator, function, operand };

  Type type;
  std::size_t length;
  ExprTreeNode node;  // the operator, function or operand, without operands of its own
};

inline bool IsNameCharacter(char c) { return platform::IsLetter(c) || platform::IsDigit(c) || c == '_'; }

// The position of the first name that the text starts with as a whole word, in any letter case.
std::optional<std::size_t> MatchName(std::string_view text, std::span<const std::string> names);

// The number that the text starts with. Its exponent may be marked by 'd' and has at most three digits.
std::optional<platform::Scanned<double>> IsConstant(std::string_view text);

// The token that the text starts with.
std::optional<Token> GetToken(std::string_view text, const NameScope& scope);

}  // namespace qel
