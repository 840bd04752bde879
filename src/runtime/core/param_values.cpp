#include "runtime/core/param_values.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/core/exit.hpp"
#include "runtime/core/global_params.hpp"
#include "runtime/core/hidden_values.hpp"
#include "runtime/core/line_io.hpp"
#include "runtime/core/text.hpp"

namespace qel {
namespace {

bool Reported(bool succeeded, const char* message) {
  if (!succeeded && message != nullptr) SystemError(message);
  return succeeded;
}

template <class Value>
bool Store(std::optional<Value> result, Value& value) {
  if (result) value = std::move(*result);
  return result.has_value();
}

bool Interpret(GlobalSystem& system, std::string_view text, double& value) {
  return Store(EvaluateGlobalParamExpression(system, DecodeHiddenValue(text)), value);
}

bool Interpret(GlobalSystem& system, std::string_view text, int& value) {
  return Store(EvaluateIntegerExpression(system, DecodeHiddenValue(text)), value);
}

bool Interpret(GlobalSystem& system, std::string_view text, std::string& value) {
  value = ExpandGlobalParamText(system, DecodeHiddenValue(text));
  return true;
}

template <class Value>
bool InterpretNext(GlobalSystem& system, std::span<const std::string_view> strings, std::size_t& position,
                   Value& value) {
  if (position >= strings.size()) return false;
  return Interpret(system, strings[position++], value);
}

}  // namespace

std::string DecodeHiddenValue(std::string_view text) {
  // The dollar sign belongs to the codec's own format.
  if (!text.starts_with("@#$")) return std::string(text);
  return hidden::DecodeHiddenValue(text.substr(2)).value_or(std::string(text));
}

std::optional<int> EvaluateIntegerExpression(GlobalSystem& system, std::string_view text) {
  const auto value = EvaluateGlobalParamExpression(system, text);
  if (!value) return std::nullopt;
  const double whole = std::trunc(*value);
  const bool fits = whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max();
  if (!fits) return std::nullopt;
  return static_cast<int>(whole);
}

std::optional<std::string> ReadParamValueLine(std::FILE* stream) {
  const auto line = ReadWholeLine(stream);
  if (!line) return std::nullopt;
  return DecodeHiddenValue(TrimWhitespace(*line));
}

bool ReadRealsAndIntsAsExpressions(GlobalSystem& system, std::FILE* stream, std::span<double> reals,
                                   std::span<int> ints, const char* message) {
  const auto read = [&](auto& value) {
    const auto line = ReadWholeLine(stream);
    return line && Interpret(system, StripLineEnd(*line), value);
  };
  return Reported(std::ranges::all_of(reals, read) && std::ranges::all_of(ints, read), message);
}

bool ReadRealsAndIntsFromStrings(GlobalSystem& system, std::span<const std::string_view> strings, std::size_t& position,
                                 std::span<double> reals, std::span<int> ints, const char* message) {
  bool allRead = true;
  const auto read = [&](auto& value) { allRead &= Reported(InterpretNext(system, strings, position, value), message); };
  std::ranges::for_each(reals, read);
  std::ranges::for_each(ints, read);
  return allRead;
}

bool ReadTextValues(GlobalSystem& system, std::FILE* stream, std::span<std::string> texts, const char* message) {
  const auto read = [&](std::string& text) {
    const auto line = ReadNextLine(stream, EmptyLines::keep);
    return line && Interpret(system, *line, text);
  };
  return Reported(std::ranges::all_of(texts, read), message);
}

void ReadTextsFromStrings(GlobalSystem& system, std::span<const std::string_view> strings, std::size_t& position,
                          std::span<std::string> texts) {
  for (std::string& text : texts) InterpretNext(system, strings, position, text);
}

bool ReadTextLines(std::FILE* stream, std::span<std::string> texts, const char* message) {
  const auto read = [&](std::string& text) { return Store(ReadNextLine(stream), text); };
  return Reported(std::ranges::all_of(texts, read), message);
}

std::size_t ReadIntsFromFile(std::FILE* stream, std::span<int> ints) {
  std::size_t count = 0;
  while (count < ints.size() && ReadRealsAndInts(stream, {}, ints.subspan(count, 1))) ++count;
  return count;
}

}  // namespace qel
