#include "runtime/core/global_text.hpp"

#include <algorithm>
#include <vector>

#include "runtime/core/text.hpp"

namespace qel {
namespace {

struct Substitution {
  std::string reference;
  std::string_view value;
};

bool Mentions(std::string_view text, const Substitution& substitution) {
  return FindSubstringNoCase(text, substitution.reference).has_value();
}

bool LeadsBackToItself(const Substitution& start, std::span<const Substitution> all) {
  std::vector<const Substitution*> reached{&start};
  for (std::size_t i = 0; i < reached.size(); ++i) {
    const std::string_view value = reached[i]->value;
    if (value.find("${") == std::string_view::npos) continue;
    if (Mentions(value, start)) return true;
    for (const Substitution& next : all) {
      if (Mentions(value, next) && std::ranges::count(reached, &next) == 0) reached.push_back(&next);
    }
  }
  return false;
}

std::string Substitute(std::string text, std::span<const Substitution> all) {
  // Pieces of several values can join into a new reference, and so into a loop that no single value shows.
  constexpr int mostSubstitutions = 4096;
  for (int count = 0; count < mostSubstitutions && text.find("${") != std::string::npos; ++count) {
    const auto next = std::ranges::find_if(all, [&](const Substitution& candidate) {
      return Mentions(text, candidate) && !LeadsBackToItself(candidate, all);
    });
    if (next == all.end()) break;
    ReplaceSubstringNoCase(text, next->reference, next->value);
  }
  return text;
}

}  // namespace

std::string ExpandGlobalText(std::string_view text, std::span<const std::string> names,
                             std::span<const std::string> values) {
  std::vector<Substitution> substitutions;
  for (std::size_t i = 0; i < names.size(); ++i) substitutions.push_back({"${" + names[i] + "}", values[i]});

  const std::string expanded = Substitute(std::string(text), substitutions);
  const auto named = std::ranges::find_if(names, [&](const std::string& name) { return EqualNoCase(name, expanded); });
  return named == names.end() ? expanded : Substitute(values[named - names.begin()], substitutions);
}

}  // namespace qel
