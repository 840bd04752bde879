#include "runtime/data/expressions/parser.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "runtime/core/messages.hpp"
#include "runtime/core/text.hpp"
#include "runtime/data/expressions/functions.hpp"

namespace qel {
namespace {

constexpr const char* cannotAddOperation = "Cannot add arithmetic operation";
constexpr const char* tooDeep = "Expression is too deeply nested";

// Always false, so that a refusal is one statement.
bool ReportParseError(bool quiet, const char* message, std::string_view text, std::size_t position = 0) {
  if (!quiet) {
    MessageFprintf(stderr, "\n\n%s\n%s\n", message, std::string(text).c_str());
    MessageFprintf(stderr, "%s^\n\n", std::string(position, ' ').c_str());
  }
  return false;
}

bool CheckCharacters(std::string_view text, bool quiet) {
  constexpr std::string_view punctuation = "+-*^/><=!&|().,";
  const auto illegal = std::ranges::find_if(
      text, [=](char c) { return !IsNameCharacter(c) && punctuation.find(c) == std::string_view::npos; });
  return illegal == text.end() || ReportParseError(quiet, "Illegal character in string", text, illegal - text.begin());
}

int BracketStep(char c) { return (c == '(') - (c == ')'); }

bool CheckBrackets(const std::string& text, bool quiet) {
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    depth += BracketStep(text[i]);
    if (depth < 0) return ReportParseError(quiet, "String contains an unmatched right bracket", text, i);
    if (depth > maxExpressionDepth) return ReportParseError(quiet, tooDeep, text, i);
  }
  if (depth > 0) MessageFprintf(stderr, "\n\nString has missing right brackets\n%s\n\n", text.c_str());
  return depth == 0;
}

// The length of the text before the first `end` that lies outside brackets.
std::size_t LengthUntil(char end, std::string_view text) {
  std::size_t length = 0;
  for (int depth = 0; length < text.size() && (depth > 0 || text[length] != end); ++length) {
    depth += BracketStep(text[length]);
  }
  return length;
}

// What lies between the bracket that the text starts with and its partner.
std::string_view BracketContents(std::string_view text) { return text.substr(1, LengthUntil(')', text.substr(1))); }

// The minus that the text starts with and what it negates after another operator: a name or number and its powers.
std::string_view NegatedOperand(std::string_view text) {
  std::size_t end = 1;
  while (end < text.size()) {
    if (text.substr(end).starts_with("**")) {
      end += 2;
    } else if (IsNameCharacter(text[end]) || text[end] == '.' || text[end] == '^') {
      ++end;
    } else {
      break;
    }
  }
  return text.substr(0, end);
}

int Precedence(NodeKind kind) {
  switch (kind) {
    case NodeKind::logicalOr:
      return 1;
    case NodeKind::logicalAnd:
      return 2;
    case NodeKind::equal:
    case NodeKind::notEqual:
      return 3;
    case NodeKind::sum:
    case NodeKind::difference:
      return 5;
    case NodeKind::product:
    case NodeKind::quotient:
      return 6;
    case NodeKind::power:
      return 7;
    default:
      return 4;
  }
}

struct Subtree {
  ExprTree root;  // null when there is none, or its text was refused
  int depth = 1;
};

// Parses one text without commas or unbalanced brackets; a builder of its own parses each bracket and argument.
class TreeBuilder {
 public:
  TreeBuilder(std::string_view text, const NameScope& scope, bool quiet)
      : text_(text), rest_(text), scope_(scope), quiet_(quiet) {}

  Subtree BuildTree() {
    while (!rest_.empty()) {
      if (!ReadToken()) return {};
    }
    while (operand_.root && !pending_.empty()) CompleteOperator();
    return std::move(operand_);
  }

 private:
  // An operator that waits for its right operand.
  struct Pending {
    NodeKind kind;
    Subtree left;
  };

  bool Refuse(const char* message) const { return ReportParseError(quiet_, message, rest_); }

  Subtree Parse(std::string_view text) const { return TreeBuilder(text, scope_, quiet_).BuildTree(); }

  Subtree Join(NodeKind kind, int index, Subtree left, Subtree right) const {
    const int depth = 1 + std::max(left.depth, right.depth);
    if (depth > maxExpressionDepth) {
      ReportParseError(quiet_, tooDeep, text_, text_.size() - rest_.size());
      return {};
    }
    return {NewNodeLike({.kind = kind, .index = index}, std::move(left.root), std::move(right.root)), depth};
  }

  bool ReadToken() {
    const auto token = GetToken(rest_, scope_);
    if (!token) return Refuse("Cannot extract a valid token from the string");
    switch (token->type) {
      case Token::Type::operand:
        if (operand_.root) return Refuse("Missing operator or function");
        return TakeOperand({CopyTree(token->node)}, token->length);
      case Token::Type::function:
        return operand_.root ? Refuse("Missing operator") : ReadCall(token->node.index, token->length);
      case Token::Type::openingBracket:
        return ReadBracket();
      case Token::Type::comma:
        return Refuse("Character `,' not valid in this string");
      case Token::Type::negation:
        return atStart() && rest_.size() > 1 ? ReadPrefix(0, NodeKind::equal) : Refuse(cannotAddOperation);
      default:
        return ReadOperator(token->node.kind, token->length);
    }
  }

  bool atStart() const { return !operand_.root && pending_.empty(); }

  bool TakeOperand(Subtree operand, std::size_t length) {
    operand_ = std::move(operand);
    rest_.remove_prefix(length);
    return operand_.root != nullptr;
  }

  bool ReadBracket() {
    const std::string_view contents = BracketContents(rest_);
    Subtree inner = Parse(contents);
    if (inner.root && operand_.root) return Refuse("Unable to add string");
    return TakeOperand(std::move(inner), contents.size() + 2);
  }

  bool ReadCall(int function, std::size_t nameLength) {
    const std::string_view contents = BracketContents(rest_.substr(nameLength));
    const Arity arity = ExprFunctions()[function].arity;
    std::vector<Subtree> arguments;
    if (arity == Arity::one) {
      arguments.emplace_back();
      arguments.push_back(Parse(contents));
    } else if (!ParseFunctionArguments(contents, arity, arguments)) {
      return false;
    }
    Subtree call = std::move(arguments.back());
    for (auto left = arguments.rbegin() + 1; call.root && left != arguments.rend(); ++left) {
      call = Join(NodeKind::function, function, std::move(*left), std::move(call));
    }
    return TakeOperand(std::move(call), nameLength + contents.size() + 2);
  }

  bool ParseFunctionArguments(std::string_view text, Arity arity, std::vector<Subtree>& arguments) const {
    if (arity == Arity::two && LengthUntil(',', text) == text.size()) {
      MessageFprintf(stderr, "\nUnable to deal with function arguments.\n");
      return false;
    }
    if (text.size() < std::string_view("a,b").size()) {
      return ReportParseError(quiet_, "Error in function arguments", text);
    }
    for (;;) {
      const std::size_t length = LengthUntil(',', text);
      if (!arguments.emplace_back(Parse(text.substr(0, length))).root) return false;
      if (length == text.size()) return true;
      if (arity == Arity::two && arguments.size() == 2) {
        return ReportParseError(quiet_, "Too many arguments for function.", text);
      }
      text.remove_prefix(length + 1);
    }
  }

  // A leading minus is "-1 *" and a leading negation "0 ==", each with that operator's precedence.
  bool ReadPrefix(double constant, NodeKind kind) {
    pending_.push_back({kind, {NewConstantNode(constant)}});
    rest_.remove_prefix(1);
    return true;
  }

  bool ReadOperator(NodeKind kind, std::size_t length) {
    if (kind == NodeKind::sum && atStart()) {
      rest_.remove_prefix(length);
      return true;
    }
    if (rest_.size() == length) return Refuse(cannotAddOperation);
    if (operand_.root) return InsertOperator(kind, length);
    if (kind != NodeKind::difference) return Refuse(cannotAddOperation);
    if (atStart()) return ReadPrefix(-1, NodeKind::product);
    const std::string_view negated = NegatedOperand(rest_);
    return TakeOperand(Parse(negated), negated.size());
  }

  bool InsertOperator(NodeKind kind, std::size_t length) {
    while (kind != NodeKind::power && !pending_.empty() && Precedence(pending_.back().kind) >= Precedence(kind)) {
      if (!CompleteOperator()) return false;
    }
    pending_.push_back({kind, std::exchange(operand_, {})});
    rest_.remove_prefix(length);
    return true;
  }

  bool CompleteOperator() {
    operand_ = Join(pending_.back().kind, -1, std::move(pending_.back().left), std::move(operand_));
    pending_.pop_back();
    return operand_.root != nullptr;
  }

  std::string_view text_;
  std::string_view rest_;  // from the current token on
  const NameScope& scope_;
  bool quiet_;
  std::vector<Pending> pending_;  // in order of rising precedence
  Subtree operand_;               // read since the last operator
};

}  // namespace

bool CheckVariableName(std::string& name, bool quiet) {
  if (name.empty()) {
    MessageFprintf(stderr, "\n\nNull token detected.\n\n");
    return false;
  }
  std::erase(name, ' ');
  if (name.empty()) {
    MessageFprintf(stderr, "\n\nToken contains only blanks.\n\n");
    return false;
  }
  if (!IsLetter(name.front())) {
    MessageFprintf(stderr, "\n\nToken %s does not start with a letter\n\n", name.c_str());
    return false;
  }
  const auto illegal = std::ranges::find_if_not(name, IsNameCharacter);
  return illegal == name.end() || ReportParseError(quiet, "Illegal character in token", name, illegal - name.begin());
}

ExprTree ParseExpression(std::string_view text, const NameScope& scope, bool quiet) {
  if (text.empty()) {
    MessageFprintf(stderr, "\n\nThere is no string.\n\n");
    return nullptr;
  }
  const std::string compact = RemoveSpaces(text);
  if (compact.empty()) {
    ReportParseError(quiet, "String contains only blank characters", text);
    return nullptr;
  }
  if (!CheckCharacters(compact, quiet) || !CheckBrackets(compact, quiet)) return nullptr;
  return TreeBuilder(compact, scope, quiet).BuildTree().root;
}

}  // namespace qel
