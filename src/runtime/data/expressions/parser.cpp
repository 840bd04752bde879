/*
 * Turns text into a tree by operator precedence, with an explicit stack in place of recursion.
 * ParseExpression strips spaces, then checks characters and brackets, because the later steps rely
 * on each bracket having a partner. BuildTree runs a stack of TreeBuilders: the top one reads
 * tokens, and where it meets an inner text a new builder is pushed, whose finished tree goes back
 * through AcceptInnerTree. A null root or a false result ends the whole parse with null.
 */
#include "runtime/data/expressions/parser.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <memory>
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
    // Puts the caret under the character at the position, counted from 0. Refuse passes the unread
    // rest as the text, so there the caret stands under its first character.
    MessageFprintf(stderr, "%s^\n\n", std::string(position, ' ').c_str());
  }
  return false;
}

// A space would count as illegal here, so the text must already be compact.
bool CheckCharacters(std::string_view text, bool quiet) {
  constexpr std::string_view punctuation = "+-*^/><=!&|().,";
  const auto illegal = std::ranges::find_if(
      text, [=](char c) { return !IsNameCharacter(c) && punctuation.find(c) == std::string_view::npos; });
  return illegal == text.end() || ReportParseError(quiet, "Illegal character in string", text, illegal - text.begin());
}

// Gives 1 for an opening bracket, -1 for a closing one and 0 for anything else, so that a running
// sum is the depth.
int BracketStep(char c) { return (c == '(') - (c == ')'); }

bool CheckBrackets(const std::string& text, bool quiet) {
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    depth += BracketStep(text[i]);
    // Testing at each character also refuses a text like ")(", whose brackets balance only in
    // number.
    if (depth < 0) return ReportParseError(quiet, "String contains an unmatched right bracket", text, i);
    if (depth > maxExpressionDepth) return ReportParseError(quiet, tooDeep, text, i);
  }
  if (depth > 0) MessageFprintf(stderr, "\n\nString has missing right brackets\n%s\n\n", text.c_str());
  return depth == 0;
}

// The length of the text before the first `end` that lies outside brackets.
std::size_t LengthUntil(char end, std::string_view text) {
  std::size_t length = 0;
  // The end character counts only at depth 0: up to a comma, "max(a,b),c" gives 8, not 5. Without
  // such a character the result is the whole length, which ReadCall uses to detect a missing
  // second argument.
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
    // Tested before single characters, because one * ends the operand while ** continues it:
    // "-b**2*c" gives "-b**2".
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
      // The four ordering comparisons share this level, between equality and sums.
      return 4;
  }
}

// A tree with its depth carried along, so that Join can enforce the limit without walking the tree
// again.
struct Subtree {
  ExprTree root;  // null when there is none, or its text was refused
  int depth = 1;
};

// Reads one text token by token. It pauses at each inner text (a bracket, an argument or a negated operand) until it is
// handed that text's tree.
class TreeBuilder {
 public:
  // Both the text and the scope are only referred to and must outlive the builder.
  TreeBuilder(std::string_view text, const NameScope& scope, bool quiet)
      : text_(text), rest_(text), scope_(scope), quiet_(quiet) {}

  bool atEnd() const { return rest_.empty(); }

  // The inner text that it waits for.
  std::optional<std::string_view> innerText() const { return group_ ? std::optional(group_->current()) : std::nullopt; }

  // These two give false when the text is refused.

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
        // The 2 counts the brackets themselves, which the inner text leaves out. An operand
        // already present is refused only later, in AcceptInnerTree.
        return OpenGroup({BracketContents(rest_), BracketContents(rest_).size() + 2});
      case Token::Type::comma:
        return Refuse("Character `,' not valid in this string");
      case Token::Type::negation:
        // A negation is accepted only at the start of a text, so one after an operator needs its
        // own bracket, as in a&&(!b), where a new builder starts afresh.
        return atStart() && rest_.size() > 1 ? ReadPrefix(0, NodeKind::equal) : Refuse(cannotAddOperation);
      default:
        return ReadOperator(token->node.kind, token->length);
    }
  }

  bool AcceptInnerTree(Subtree tree) {
    if (operand_.root) return Refuse("Unable to add string");
    group_->trees.push_back(std::move(tree));
    const std::size_t length = group_->current().size();
    // The inner text just read was the last one when it reaches the end of the unread part;
    // otherwise a comma follows it.
    if (length == group_->unread.size()) return CloseGroup();
    if (group_->arity == Arity::two && group_->trees.size() == 2) {
      return ReportParseError(quiet_, "Too many arguments for function.", group_->unread);
    }
    // The extra 1 skips the comma, so that current() gives the next argument.
    group_->unread.remove_prefix(length + 1);
    return true;
  }

  // What is still pending rises in precedence, so completing from the back joins the tightest
  // operator first. The loop also stops when a join was refused and left no operand.
  Subtree Finish() {
    while (operand_.root && !pending_.empty()) CompleteOperator();
    return std::move(operand_);
  }

 private:
  // An operator that waits for its right operand.
  struct Pending {
    NodeKind kind;
    Subtree left;
  };

  // An operand that is made of inner texts.
  struct Group {
    std::string_view unread;  // from the current inner text on
    std::size_t length;       // of the whole operand
    // Empty for a bracket or a negated operand, whose single tree becomes the operand as it is.
    std::optional<int> function;
    Arity arity = Arity::one;
    std::vector<Subtree> trees;

    std::string_view current() const {
      // With one argument the text is not split, so a stray comma reaches ReadToken and is refused
      // there.
      return arity == Arity::one ? unread : unread.substr(0, LengthUntil(',', unread));
    }
  };

  bool Refuse(const char* message) const { return ReportParseError(quiet_, message, rest_); }

  Subtree Join(NodeKind kind, int index, Subtree left, Subtree right) const {
    // A missing left tree counts as depth 1, so a call of one argument is one deeper than that
    // argument.
    const int depth = 1 + std::max(left.depth, right.depth);
    if (depth > maxExpressionDepth) {
      ReportParseError(quiet_, tooDeep, text_, text_.size() - rest_.size());
      return {};
    }
    return {NewNodeLike({.kind = kind, .index = index}, std::move(left.root), std::move(right.root)), depth};
  }

  // A dropped leading plus leaves this true, so "+-a" is read like "-a".
  bool atStart() const { return !operand_.root && pending_.empty(); }

  bool TakeOperand(Subtree operand, std::size_t length) {
    operand_ = std::move(operand);
    rest_.remove_prefix(length);
    // A null root here comes from a join that was refused in CloseGroup.
    return operand_.root != nullptr;
  }

  bool OpenGroup(Group group) {
    group_ = std::make_unique<Group>(std::move(group));
    return true;
  }

  bool ReadCall(int function, std::size_t nameLength) {
    const std::string_view arguments = BracketContents(rest_.substr(nameLength));
    const Arity arity = ExprFunctions()[function].arity;
    if (arity == Arity::two && LengthUntil(',', arguments) == arguments.size()) {
      MessageFprintf(stderr, "\nUnable to deal with function arguments.\n");
      return false;
    }
    // Two arguments take at least three characters, so a text such as "a," is refused here.
    if (arity != Arity::one && arguments.size() < std::string_view("a,b").size()) {
      return ReportParseError(quiet_, "Error in function arguments", arguments);
    }
    return OpenGroup({arguments, nameLength + arguments.size() + 2, function, arity});
  }

  bool CloseGroup() {
    Group group = std::move(*std::exchange(group_, nullptr));
    Subtree tree = std::move(group.trees.back());
    if (!group.function) return TakeOperand(std::move(tree), group.length);

    const int function = *group.function;
    if (group.arity == Arity::one) tree = Join(NodeKind::function, function, {}, std::move(tree));
    // Works from the last argument back, so max(a,b,c) becomes max(a, max(b,c)). Each argument
    // beyond the second adds a level, which Join counts against the depth limit.
    for (auto left = group.trees.rbegin() + 1; tree.root && left != group.trees.rend(); ++left) {
      tree = Join(NodeKind::function, function, std::move(*left), std::move(tree));
    }
    return TakeOperand(std::move(tree), group.length);
  }

  // A leading minus is "-1 *" and a leading negation "0 ==", each with that operator's precedence.
  bool ReadPrefix(double constant, NodeKind kind) {
    // The operators that follow decide what the prefix covers: -a^2 is -1 * (a^2), but -a*b is (-1
    // * a) * b. Likewise !a<b is 0 == (a<b), but !a==b is (0 == a) == b.
    pending_.push_back({kind, {NewConstantNode(constant)}});
    rest_.remove_prefix(1);
    return true;
  }

  bool ReadOperator(NodeKind kind, std::size_t length) {
    if (kind == NodeKind::sum && atStart()) {
      rest_.remove_prefix(length);
      return true;
    }
    // An operator that ends the text has no right operand.
    if (rest_.size() == length) return Refuse(cannotAddOperation);
    if (operand_.root) return InsertOperator(kind, length);
    if (kind != NodeKind::difference) return Refuse(cannotAddOperation);
    if (atStart()) return ReadPrefix(-1, NodeKind::product);
    // After another operator the minus is made an inner text with its operand. In a^-b^2 the new
    // builder gets "-b^2", reads the minus as a prefix, and the result is a^(-1 * b^2).
    const std::string_view negated = NegatedOperand(rest_);
    return OpenGroup({negated, negated.size()});
  }

  bool InsertOperator(NodeKind kind, std::size_t length) {
    // Completing operators of equal precedence groups them to the left, so a-b-c is (a-b)-c. A
    // power completes nothing and waits, so a^b^c is a^(b^c). In a*b+c the plus first completes
    // the product.
    while (kind != NodeKind::power && !pending_.empty() && Precedence(pending_.back().kind) >= Precedence(kind)) {
      if (!CompleteOperator()) return false;
    }
    // Emptying operand_ here makes the next token supply the right operand.
    pending_.push_back({kind, std::exchange(operand_, {})});
    rest_.remove_prefix(length);
    return true;
  }

  bool CompleteOperator() {
    operand_ = Join(pending_.back().kind, -1, std::move(pending_.back().left), std::move(operand_));
    pending_.pop_back();
    return operand_.root != nullptr;
  }

  // Kept whole only to work out the position for the depth message.
  std::string_view text_;
  std::string_view rest_;  // from the current token on
  const NameScope& scope_;
  bool quiet_;
  std::vector<Pending> pending_;  // in order of rising precedence
  Subtree operand_;               // read since the last operator
  std::unique_ptr<Group> group_;  // the one being read, if any
};

// The builders that wait are stacked on the heap, since the host may call from a thread with little stack.
ExprTree BuildTree(std::string_view text, const NameScope& scope, bool quiet) {
  std::vector<TreeBuilder> builders;
  builders.emplace_back(text, scope, quiet);
  for (;;) {
    // This reference is no longer valid once a builder is pushed or popped, so it must not be used
    // after either.
    TreeBuilder& builder = builders.back();
    if (const auto inner = builder.innerText()) {
      builders.emplace_back(*inner, scope, quiet);
    } else if (!builder.atEnd()) {
      if (!builder.ReadToken()) return nullptr;
    } else {
      Subtree tree = builder.Finish();
      builders.pop_back();
      // A null tree, also from an empty inner text such as "()", refuses everything; with no
      // builder left the tree is the result.
      if (!tree.root || builders.empty()) return std::move(tree.root);
      if (!builders.back().AcceptInnerTree(std::move(tree))) return nullptr;
    }
  }
}

}  // namespace

bool CheckVariableName(std::string& name, bool quiet) {
  if (name.empty()) {
    MessageFprintf(stderr, "\n\nNull token detected.\n\n");
    return false;
  }
  // Changes the caller's string, even if the name is refused afterwards.
  std::erase(name, ' ');
  if (name.empty()) {
    MessageFprintf(stderr, "\n\nToken contains only blanks.\n\n");
    return false;
  }
  if (!platform::IsLetter(name.front())) {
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
  // The builders hold views into this string, so it must live until BuildTree returns.
  const std::string compact = RemoveSpaces(text);
  if (compact.empty()) {
    ReportParseError(quiet, "String contains only blank characters", text);
    return nullptr;
  }
  if (!CheckCharacters(compact, quiet) || !CheckBrackets(compact, quiet)) return nullptr;
  return BuildTree(compact, scope, quiet);
}

}  // namespace qel
