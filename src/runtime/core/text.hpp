// Small operations on byte strings that the readers and writers of text share. A "blank" is the space character
// alone; letter case and white space are those of ASCII, whatever the host's locale.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

// Trimming. Each result is a part of the argument.

// Without trailing line feeds and carriage returns.
[[nodiscard]] std::string_view StripLineEnd(std::string_view line);
[[nodiscard]] std::string_view TrimTrailingBlanks(std::string_view line);
[[nodiscard]] std::string_view TrimLeadingBlanks(std::string_view line);
[[nodiscard]] std::size_t CountLeadingSpaces(std::string_view line);
// Without white space of any kind at either end.
[[nodiscard]] std::string_view TrimWhitespace(std::string_view text);
// From the second blank-separated token on; empty if there is none.
[[nodiscard]] std::string_view DropFirstToken(std::string_view line);

// Splitting. The pieces are parts of the argument.

// Splits at every one of the separators. Adjacent ones enclose an empty piece; a final one adds none.
[[nodiscard]] std::vector<std::string_view> SplitString(std::string_view text, std::string_view separators);
// The runs of characters other than white space.
[[nodiscard]] std::vector<std::string_view> SplitWords(std::string_view text);

// Searching.

[[nodiscard]] bool EqualNoCase(std::string_view a, std::string_view b);
[[nodiscard]] std::optional<std::size_t> FindSubstringNoCase(std::string_view text, std::string_view pattern);
[[nodiscard]] std::optional<std::size_t> FindStringInList(std::string_view name, std::span<const std::string> list);

// Editing in place.

// These two replace the first occurrence, and tell whether there was one.
bool ReplaceSubstring(std::string& text, std::string_view pattern, std::string_view replacement);
bool ReplaceSubstringNoCase(std::string& text, std::string_view pattern, std::string_view replacement);
// Replaces every occurrence and returns how many there were.
std::size_t ReplaceChar(std::string& text, char from, char to);
void ToLowerInPlace(std::string& text);

// Edited copies.

[[nodiscard]] std::string CopyLower(std::string_view text);
[[nodiscard]] std::string RemoveSpaces(std::string_view text);
// Every run of blanks becomes one blank.
[[nodiscard]] std::string CollapseBlanks(std::string_view text);
// Encloses the characters first .. end - 1 in parentheses; nothing unless first <= end <= length.
[[nodiscard]] std::optional<std::string> BracketSubstring(std::string_view text, std::size_t first, std::size_t end);
// A matrix-language literal, ['one' char(10) 'two']. Line feeds after the fiftieth stay as they are.
[[nodiscard]] std::string QuoteNewlines(std::string_view text);

// Whether the first text, which is 0 if absent, reads as a real and every later one that is present reads as the same.
[[nodiscard]] bool AllValuesEqual(std::span<const std::optional<std::string_view>> texts);

}  // namespace qel
