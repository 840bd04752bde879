/*
 * Recognises the token at the start of a text and tells its length, so that the parser can drop it
 * and go on. GetToken tries symbols, functions, pi, variables, numbers and finally the scope's own
 * constants, and the first match wins. Names are compared without regard to case.
 */
#include "runtime/data/expressions/tokens.hpp"

#include <algorithm>
#include <numbers>

#include "runtime/core/text.hpp"
#include "runtime/data/expressions/functions.hpp"

namespace qel {
namespace {

constexpr std::string_view exponentMarkers = "eEdD";
constexpr std::size_t maxExponentDigits = 3;

struct Symbol {
  std::string_view text;
  Token::Type type;
  NodeKind kind;
};

// A symbol stands before those that it starts with.
constexpr Symbol symbols[] = {
    {"(", Token::Type::openingBracket},
    {",", Token::Type::comma},
    {"+", Token::Type::binaryOperator, NodeKind::sum},
    {"-", Token::Type::binaryOperator, NodeKind::difference},
    {"**", Token::Type::binaryOperator, NodeKind::power},
    {"^", Token::Type::binaryOperator, NodeKind::power},
    {"*", Token::Type::binaryOperator, NodeKind::product},
    {"/", Token::Type::binaryOperator, NodeKind::quotient},
    {">=", Token::Type::binaryOperator, NodeKind::greaterOrEqual},
    {"<=", Token::Type::binaryOperator, NodeKind::lessOrEqual},
    {"==", Token::Type::binaryOperator, NodeKind::equal},
    {"!=", Token::Type::binaryOperator, NodeKind::notEqual},
    {"&&", Token::Type::binaryOperator, NodeKind::logicalAnd},
    {"||", Token::Type::binaryOperator, NodeKind::logicalOr},
    {">", Token::Type::binaryOperator, NodeKind::greater},
    {"<", Token::Type::binaryOperator, NodeKind::less},
    {"!", Token::Type::negation},
};

// Gives a null character beyond the end, so callers can look ahead without checking the length.
char At(std::string_view text, std::size_t position) { return position < text.size() ? text[position] : '\0'; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return EqualNoCase(text.substr(0, prefix.size()), prefix);
}

bool StartsWithWord(std::string_view text, std::string_view word) {
  // The character after the word must not continue a name, so a variable x is not found in "xy".
  // An empty word would match without consuming anything.
  return !word.empty() && StartsWithNoCase(text, word) && !IsNameCharacter(At(text, word.size()));
}

std::size_t SkipDigits(std::string_view text, std::size_t position) {
  while (platform::IsDigit(At(text, position))) ++position;
  return position;
}

std::optional<Token> FunctionToken(std::string_view text) {
  int index = 0;
  for (const ExprFunction& function : ExprFunctions()) {
    const std::string_view name = function.name;
    // The bracket must follow at once, so "sinh(" does not match sin, and a name like max without
    // a bracket can still be a variable.
    if (At(text, name.size()) == '(' && StartsWithNoCase(text, name)) {
      return Token{Token::Type::function, name.size(), {.kind = NodeKind::function, .index = index}};
    }
    ++index;
  }
  return std::nullopt;
}

Token ConstantToken(platform::Scanned<double> constant) {
  return {Token::Type::operand, constant.length, {.kind = NodeKind::constant, .value = constant.value}};
}

}  // namespace

std::optional<std::size_t> MatchName(std::string_view text, std::span<const std::string> names) {
  // Of names that differ only in case, the first one is found.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (StartsWithWord(text, names[i])) return i;
  }
  return std::nullopt;
}

std::optional<platform::Scanned<double>> IsConstant(std::string_view text) {
  std::size_t end = SkipDigits(text, 0);
  if (At(text, end) == '.') end = SkipDigits(text, end + 1);
  std::string number(text.substr(0, end));

  if (exponentMarkers.find(At(text, end)) != std::string_view::npos) {
    const std::size_t sign = end + 1;
    const std::size_t digits = At(text, sign) == '+' || At(text, sign) == '-' ? sign + 1 : sign;
    // At most three exponent digits are taken: "1e1234" is read as 1e123 and leaves "4" as the
    // next token.
    end = std::min(SkipDigits(text, digits), digits + maxExponentDigits);
    if (end == digits) return std::nullopt;
    // The marker is replaced by e, so "2d-3" is scanned as "2e-3". One character replaces another,
    // so the scanned length also fits the original text.
    number.append("e").append(text.substr(sign, end - sign));
  }
  return platform::ScanDouble(number);
}

std::optional<Token> GetToken(std::string_view text, const NameScope& scope) {
  for (const Symbol& symbol : symbols) {
    // A sign is matched here before any number, so constants have no sign of their own; only the
    // one in an exponent belongs to the number.
    if (text.starts_with(symbol.text)) return Token{symbol.type, symbol.text.size(), {.kind = symbol.kind}};
  }
  if (auto function = FunctionToken(text)) return function;
  // Comes before the variables, so a variable called pi is hidden by the constant.
  if (constexpr std::string_view pi = "pi"; StartsWithWord(text, pi)) {
    return ConstantToken({std::numbers::pi, pi.size()});
  }
  if (const auto index = MatchName(text, scope.variables)) {
    return Token{Token::Type::operand,
                 scope.variables[*index].size(),
                 {.kind = NodeKind::variable, .index = static_cast<int>(*index)}};
  }
  auto constant = IsConstant(text);
  // The scope's lookup is optional and is asked only when the text does not start with a number.
  if (!constant && scope.constants) constant = scope.constants(text);
  if (constant) return ConstantToken(*constant);
  return std::nullopt;
}

}  // namespace qel
