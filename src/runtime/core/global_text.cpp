#include "runtime/core/global_text.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "runtime/core/text.hpp"

namespace qel {
namespace {

// Texts that each name the one before twice grow exponentially, and pieces of several values can join into a loop that
// no single value shows. So a text and the values put into it have at most this many characters together.
constexpr std::size_t mostCharacters = 65536;

constexpr std::string_view opening = "${";
constexpr char closing = '}';

class Expander {
 public:
  Expander(std::span<const std::string> names, std::span<const std::string> values) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      parameters_.try_emplace(CopyLower(names[i]), Parameter{values[i]});
      longestName_ = std::max(longestName_, names[i].size());
    }
  }

  std::string Expand(std::string_view text) {
    const std::string expanded = Substitute(text);
    const Parameter* named = Find(expanded);
    return named != nullptr ? Substitute(named->value) : expanded;
  }

 private:
  struct Parameter {
    std::string_view value;
    std::optional<std::vector<Parameter*>> mentioned;  // both are found when first needed
    std::optional<bool> circular;
  };

  struct Reference {
    Parameter& parameter;
    std::size_t start;
  };

  Parameter* Find(std::string_view name) {
    const auto found = parameters_.find(CopyLower(name));
    return found == parameters_.end() ? nullptr : &found->second;
  }

  std::optional<Reference> ReferenceThatEnds(std::string_view text) {
    if (!text.ends_with(closing)) return std::nullopt;
    text.remove_suffix(1);
    const std::size_t earliest = text.size() - std::min(text.size(), opening.size() + longestName_);
    const std::size_t offset = text.substr(earliest).rfind(opening);
    if (offset == std::string_view::npos) return std::nullopt;
    Parameter* parameter = Find(text.substr(earliest + offset + opening.size()));
    if (parameter == nullptr) return std::nullopt;
    return Reference{*parameter, earliest + offset};
  }

  const std::vector<Parameter*>& MentionedBy(Parameter& parameter) {
    if (parameter.mentioned) return *parameter.mentioned;
    std::vector<Parameter*>& mentioned = parameter.mentioned.emplace();
    for (std::size_t end = 1; end <= parameter.value.size(); ++end) {
      if (const auto reference = ReferenceThatEnds(parameter.value.substr(0, end))) {
        AddOnce(mentioned, &reference->parameter);
      }
    }
    return mentioned;
  }

  bool LeadsBackToItself(Parameter& start) {
    if (start.circular) return *start.circular;
    std::vector<Parameter*> reached = MentionedBy(start);
    for (std::size_t i = 0; i < reached.size(); ++i) {
      for (Parameter* next : MentionedBy(*reached[i])) AddOnce(reached, next);
    }
    return start.circular.emplace(std::ranges::find(reached, &start) != reached.end());
  }

  static void AddOnce(std::vector<Parameter*>& list, Parameter* parameter) {
    if (std::ranges::find(list, parameter) == list.end()) list.push_back(parameter);
  }

  // A value goes back in front of what is still to be read, so that it is expanded in turn and can complete the name
  // in an enclosing reference.
  std::string Substitute(std::string_view text) {
    std::string done;
    std::string unread(text.rbegin(), text.rend());
    std::size_t characters = text.size();
    while (!unread.empty()) {
      done += unread.back();
      unread.pop_back();
      const auto reference = ReferenceThatEnds(done);
      if (!reference || LeadsBackToItself(reference->parameter)) continue;
      const std::string_view value = reference->parameter.value;
      if (characters + value.size() > mostCharacters) continue;
      characters += value.size();
      done.resize(reference->start);
      unread.append(value.rbegin(), value.rend());
    }
    return done;
  }

  std::map<std::string, Parameter> parameters_;  // by name, in small letters
  std::size_t longestName_ = 0;
};

}  // namespace

std::string ExpandGlobalText(std::string_view text, std::span<const std::string> names,
                             std::span<const std::string> values) {
  return Expander(names, values).Expand(text);
}

}  // namespace qel
