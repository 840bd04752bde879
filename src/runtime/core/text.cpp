#include "runtime/core/text.hpp"

#include <algorithm>

#include "platform/ascii.hpp"
#include "platform/c_locale.hpp"

namespace qel {
namespace {

using platform::ToLowerCase;
using platform::whiteSpace;

bool SameLetter(char a, char b) { return ToLowerCase(a) == ToLowerCase(b); }

std::string_view TrimFront(std::string_view text, std::string_view characters) {
  return text.substr(std::min(text.find_first_not_of(characters), text.size()));
}

std::string_view TrimBack(std::string_view text, std::string_view characters) {
  const std::size_t last = text.find_last_not_of(characters);
  return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

}  // namespace

std::string_view StripLineEnd(std::string_view line) { return TrimBack(line, "\r\n"); }

std::string_view TrimTrailingBlanks(std::string_view line) { return TrimBack(line, " "); }

std::string_view TrimLeadingBlanks(std::string_view line) { return TrimFront(line, " "); }

std::size_t CountLeadingSpaces(std::string_view line) { return line.size() - TrimLeadingBlanks(line).size(); }

std::string_view TrimWhitespace(std::string_view text) { return TrimBack(TrimFront(text, whiteSpace), whiteSpace); }

std::string_view DropFirstToken(std::string_view line) {
  line = TrimLeadingBlanks(line);
  return TrimLeadingBlanks(line.substr(std::min(line.find(' '), line.size())));
}

std::vector<std::string_view> SplitString(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find_first_of(separators, start), text.size());
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words = SplitString(text, whiteSpace);
  std::erase(words, std::string_view());
  return words;
}

bool EqualNoCase(std::string_view a, std::string_view b) { return std::ranges::equal(a, b, SameLetter); }

std::optional<std::size_t> FindSubstringNoCase(std::string_view text, std::string_view pattern) {
  const auto found = std::ranges::search(text, pattern, SameLetter);
  if (found.size() != pattern.size()) return std::nullopt;
  return found.begin() - text.begin();
}

std::optional<std::size_t> FindStringInList(std::string_view name, std::span<const std::string> list) {
  const auto found = std::ranges::find(list, name);
  if (found == list.end()) return std::nullopt;
  return found - list.begin();
}

bool ReplaceSubstring(std::string& text, std::string_view pattern, std::string_view replacement) {
  const std::size_t position = text.find(pattern);
  if (position == std::string::npos) return false;
  text.replace(position, pattern.size(), replacement);
  return true;
}

bool ReplaceSubstringNoCase(std::string& text, std::string_view pattern, std::string_view replacement) {
  const auto position = FindSubstringNoCase(text, pattern);
  if (!position) return false;
  text.replace(*position, pattern.size(), replacement);
  return true;
}

std::size_t ReplaceChar(std::string& text, char from, char to) {
  const std::size_t count = std::ranges::count(text, from);
  std::ranges::replace(text, from, to);
  return count;
}

void ToLowerInPlace(std::string& text) { std::ranges::transform(text, text.begin(), ToLowerCase); }

std::string CopyLower(std::string_view text) {
  std::string copy(text);
  ToLowerInPlace(copy);
  return copy;
}

std::string RemoveSpaces(std::string_view text) {
  std::string copy(text);
  std::erase(copy, ' ');
  return copy;
}

std::string CollapseBlanks(std::string_view text) {
  std::string copy;
  for (const char c : text) {
    if (c != ' ' || !copy.ends_with(' ')) copy += c;
  }
  return copy;
}

std::optional<std::string> BracketSubstring(std::string_view text, std::size_t first, std::size_t end) {
  if (end < first || end > text.size()) return std::nullopt;
  return std::string(text).insert(end, ")").insert(first, "(");
}

std::string QuoteNewlines(std::string_view text) {
  constexpr int mostConverted = 50;
  std::string quoted = "['" + std::string(text) + "']";
  for (int converted = 0; converted < mostConverted; ++converted) {
    if (!ReplaceSubstring(quoted, "\n", "' char(10) '")) break;
  }
  return quoted;
}

bool AllValuesEqual(std::span<const std::optional<std::string_view>> texts) {
  if (texts.empty()) return false;
  const auto first = platform::ScanDouble(texts.front().value_or("0"));
  return first && std::ranges::all_of(texts.subspan(1), [&](const auto& text) {
           if (!text) return true;
           const auto number = platform::ScanDouble(*text);
           return number && number->value == first->value;
         });
}

}  // namespace qel
