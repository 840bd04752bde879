// Readers of parameter values, which arrive as text: one to a line of a file, or one to a string of a model's table.
// A hidden value is decoded first; then a number is an expression over the global parameters, and a text is expanded
// against them. A reader that is given a message reports its failure through SystemError.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qel {

struct GlobalSystem;

// The plain text of a value that starts with "@#$". Any other text, and one that does not decode, stays as it is.
std::string DecodeHiddenValue(std::string_view text);

// The expression's value, truncated; nothing if it has none, or none that fits.
std::optional<int> EvaluateIntegerExpression(GlobalSystem& system, std::string_view text);

// The next line, trimmed of white space and decoded; nothing at the end of the file.
std::optional<std::string> ReadParamValueLine(std::FILE* stream);

// Stops at the first value that fails.
bool ReadRealsAndIntsAsExpressions(GlobalSystem& system, std::FILE* stream, std::span<double> reals,
                                   std::span<int> ints, const char* message = nullptr);
// Advances the position by one for each value, also for one that fails and so stays as it was.
bool ReadRealsAndIntsFromStrings(GlobalSystem& system, std::span<const std::string_view> strings, std::size_t& position,
                                 std::span<double> reals, std::span<int> ints, const char* message = nullptr);

// An empty line is an empty text.
bool ReadTextValues(GlobalSystem& system, std::FILE* stream, std::span<std::string> texts,
                    const char* message = nullptr);
void ReadTextsFromStrings(GlobalSystem& system, std::span<const std::string_view> strings, std::size_t& position,
                          std::span<std::string> texts);

// The next lines that are not empty, neither decoded nor expanded.
bool ReadTextLines(std::FILE* stream, std::span<std::string> texts, const char* message = nullptr);
// Plain integers separated by white space. Returns how many were read.
std::size_t ReadIntsFromFile(std::FILE* stream, std::span<int> ints);

}  // namespace qel
