/*
 * Works out the SI factor and dimensions of a unit. A listed name is taken whole; any other
 * expression is split into tokens, each token is measured, and the text is parsed with a variable
 * in place of each token. The parsed expression is then evaluated on the factors, and once for
 * each dimension on the exponents. Tokens, variables and measures correspond by position, so their
 * order must stay the same throughout.
 */
#include "runtime/data/units/unit_expression.hpp"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/ascii.hpp"
#include "runtime/core/messages.hpp"
#include "runtime/core/numbers.hpp"
#include "runtime/core/text.hpp"
#include "runtime/data/expressions/expression.hpp"

namespace qel {
namespace {

struct Prefix {
  std::string_view text;
  double factor;
};

// Tried in this order, case-sensitively. "da" stands before "d", so "daN" is read as ten N before
// "d" with "aN" is considered.
constexpr Prefix prefixes[] = {{"da", 10},   {"T", 1e12}, {"G", 1e9}, {"M", 1e6},  {"k", 1e3},  {"h", 1e2},
                               {"p", 1e-12}, {"n", 1e-9}, {"d", 0.1}, {"c", 0.01}, {"m", 1e-3}, {"u", 1e-6}};

constexpr Measure degree = {.dimensions = {0, 0, 0, 1}};

// Multiplies the factors and adds the exponents, leaving the offset at 0. Force (1, -2, 1) times
// length (1, 0, 0) gives (2, -2, 1) in length, time and mass.
Measure Product(const Measure& a, const Measure& b) {
  // Added as reals, since a units file may give any exponent.
  const auto sum = [](double x, double y) { return TruncateToInt(x + y); };
  Measure product = {.toSi = {a.toSi.factor * b.toSi.factor}};
  std::ranges::transform(a.dimensions, b.dimensions, product.dimensions.begin(), sum);
  return product;
}

// A token can be cut in exponentially many ways, but has only quadratically many parts: each is worked out once.
class TokenResolver {
 public:
  explicit TokenResolver(const UnitsDatabase& database) : database_(database) {}

  std::optional<Measure> Resolve(std::string_view token) {
    // The entry is still empty while WorkOut runs, but that asks only for strictly shorter parts
    // and so does not read it. The map may grow meanwhile, since inserting into a std::map leaves
    // its iterators valid.
    const auto [known, isNew] = resolved_.try_emplace(token);
    if (isNew) known->second = WorkOut(token);
    return known->second;
  }

 private:
  std::optional<Measure> WorkOut(std::string_view token) {
    // A listed name wins over any way of cutting it. Its offset is dropped, because a shifted
    // scale has no meaning inside a product.
    if (const UnitEntry* unit = database_.Find(token)) return Measure{{unit->toSi.factor}, unit->domain->dimensions};
    if (token.size() < 2) return std::nullopt;
    if (token == "degC" || token == "degK") return degree;
    if (const auto prefixed = AsPrefixed(token)) return prefixed;
    return token.starts_with('d') ? std::nullopt : AsJoined(token);
  }

  std::optional<Measure> AsPrefixed(std::string_view token) {
    if (token.starts_with("hr")) return std::nullopt;  // hours, not hecto
    for (const auto& [text, factor] : prefixes) {
      if (!token.starts_with(text)) continue;
      // The rest may itself be prefixed or joined: if "kVA" and "VA" are not listed, this is 1000
      // times the join of "V" and "A". If the rest fails, later prefixes still get their turn.
      if (const auto rest = Resolve(token.substr(text.size()))) return Product({.toSi = {factor}}, *rest);
    }
    return std::nullopt;
  }

  // The longest first half wins.
  std::optional<Measure> AsJoined(std::string_view token) {
    // Both halves keep at least one letter. "VAs" is first cut into "VA" and "s", and "VA" then
    // into "V" and "A" unless it is listed.
    for (std::size_t cut = token.size() - 1; cut > 0; --cut) {
      const auto left = Resolve(token.substr(0, cut));
      const auto right = left ? Resolve(token.substr(cut)) : std::nullopt;
      if (right) return Product(*left, *right);
    }
    return std::nullopt;
  }

  const UnitsDatabase& database_;
  // The keys are views into the token, whose text must outlive the resolver.
  std::map<std::string_view, std::optional<Measure>> resolved_;
};

bool IsInteger(std::string_view word) {
  if (word.starts_with('+') || word.starts_with('-')) word.remove_prefix(1);
  return !word.empty() && std::ranges::all_of(word, platform::IsDigit);
}

bool IsLetters(std::string_view word) { return std::ranges::all_of(word, platform::IsLetter); }

// The parts of the expression that are neither operators nor exponents.
std::vector<std::string_view> Tokens(std::string_view expression) {
  auto tokens = SplitString(expression, "*/()");
  // Two adjacent operators leave an empty piece between them: "s**-2" gives "s", "" and "-2", of
  // which "s" stays. The 1 of "1/s" goes the same way.
  std::erase_if(tokens, [](std::string_view token) { return token.empty() || IsInteger(token); });
  return tokens;
}

// Every occurrence of a token becomes a variable of its own. The parser would otherwise take "MW" for "mW", and
// simplify "m/m" to a constant, which counts as an exponent.
std::optional<Expression> ParseOverTokens(GlobalSystem& system, std::string_view expression,
                                          const std::vector<std::string_view>& tokens) {
  std::string text;
  VariableNames names;
  std::size_t copied = 0;
  for (const std::string_view token : tokens) {
    names.push_back(std::string(token) + "_" + std::to_string(names.size()));
    // Works only if the tokens are views into this very expression, in the order of the text. What
    // lies between them, operators and integers, is copied unchanged: "m/s**2" becomes
    // "m_0/s_1**2".
    const std::size_t start = token.data() - expression.data();
    text.append(expression.substr(copied, start - copied)).append(names.back());
    copied = start + token.size();
  }
  text.append(expression.substr(copied));
  return Expression::Parse(system, text, names);
}

std::optional<Measure> Evaluate(GlobalSystem& system, Expression& expression, const std::vector<Measure>& tokens) {
  Measure measure;
  std::vector<double> factors(tokens.size());
  std::ranges::transform(tokens, factors.begin(), [](const Measure& token) { return token.toSi.factor; });
  if (!expression.Evaluate(system, factors, measure.toSi.factor)) return std::nullopt;
  // Except at output times, a power that overflows gives 0 and no failure.
  if (!std::isnormal(measure.toSi.factor)) return std::nullopt;

  // In "kN*m/s**2" the exponents of time are -2, 0 and 1 for the three tokens, which makes -2 + 0
  // - 2 * 1 = -4 for the whole.
  for (std::size_t dimension = 0; dimension < measure.dimensions.size(); ++dimension) {
    std::vector<int> powers(tokens.size());
    std::ranges::transform(tokens, powers.begin(), [&](const Measure& token) { return token.dimensions[dimension]; });
    const auto power = expression.UnitPower(powers);
    if (!power) return std::nullopt;
    measure.dimensions[dimension] = *power;
  }
  return measure;
}

std::optional<std::vector<Measure>> MeasureTokens(GlobalSystem& system, const std::string& expression,
                                                  const std::vector<std::string_view>& tokens) {
  if (tokens.empty()) {
    MessageFprintf(stderr, "\nUnable to extract any token from '%s'", expression.c_str());
    return std::nullopt;
  }
  // This also turns away a fractional exponent: the "0.5" of "s**0.5" is no integer, so it was
  // kept as a token.
  if (const auto invalid = std::ranges::find_if_not(tokens, IsLetters); invalid != tokens.end()) {
    MessageFprintf(stderr, "\nToken '%s' is invalid in expression: '%s'", std::string(*invalid).c_str(),
                   expression.c_str());
    return std::nullopt;
  }

  std::vector<Measure> measures;
  for (const std::string_view token : tokens) {
    const auto measure = GetTokenConvFact(system, token);
    if (!measure) {
      MessageFprintf(stderr, "\nUnable to find conversion factor for token '%s'", std::string(token).c_str());
      return std::nullopt;
    }
    measures.push_back(*measure);
  }
  return measures;
}

}  // namespace

std::optional<Measure> GetTokenConvFact(GlobalSystem& system, std::string_view token) {
  constexpr std::size_t longestToken = 64;
  // Bounds the resolver's work and depth: 64 letters have at most 64 * 65 / 2 = 2080 parts.
  if (token.size() > longestToken) return std::nullopt;
  return TokenResolver(LoadUnitsDatabase(system)).Resolve(token);
}

std::optional<Measure> GetConvFact(GlobalSystem& system, const std::string& expression) {
  // Comes before any splitting, so a listed name may contain operators or digits. This is also the
  // one path that keeps an offset.
  if (const UnitEntry* unit = FindUnit(system, expression)) return Measure{unit->toSi, unit->domain->dimensions};

  const auto tokens = Tokens(expression);
  const auto measures = MeasureTokens(system, expression, tokens);
  if (!measures) return std::nullopt;
  auto parsed = ParseOverTokens(system, expression, tokens);
  if (!parsed) {
    MessageFprintf(stderr, "\nUnable to parse expression '%s'", expression.c_str());
    return std::nullopt;
  }
  const auto measure = Evaluate(system, *parsed, *measures);
  if (!measure) MessageFprintf(stderr, "\nUnable to evaluate expression '%s'", expression.c_str());
  return measure;
}

std::optional<Conversion> GetConvFactor(GlobalSystem& system, const std::string& expression) {
  const auto measure = GetConvFact(system, expression);
  return measure ? std::optional(measure->toSi) : std::nullopt;
}

}  // namespace qel
