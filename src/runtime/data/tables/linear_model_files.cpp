/*
 * Reads the dimensions and the matrices A, B, C and D of a linear system from two text formats,
 * with an optional state vector after them. Both readers fill a LinearModelData in the same order:
 * dimensions first, then CheckDimensions, and only then the matrices, whose sizes are products of
 * the dimensions. The helpers hand out pointers and references into that model, so reading through
 * them fills it directly. A failed step makes the reader return nothing.
 */
#include "runtime/data/tables/linear_model_files.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "platform/c_locale.hpp"
#include "runtime/core/exit.hpp"
#include "runtime/core/messages.hpp"
#include "runtime/data/tables/table_data.hpp"
#include "runtime/data/tables/table_files.hpp"

namespace qel {
namespace {

bool Contains(std::string_view line, std::string_view word) { return line.find(word) != std::string_view::npos; }

// The complaint is a format with one %s for the name. Returning nullopt lets a caller with any
// optional result report and leave in one statement.
std::nullopt_t Refuse(const char* complaint, const std::string& name) {
  MessageFprintf(stderr, complaint, name.c_str());
  return std::nullopt;
}

std::optional<std::string> ReadFirstLine(const File& file, const std::string& name) {
  if (!file) return Refuse("\nUnable to open '%s'\n", name);
  auto line = ReadNextLine(file.get());
  if (!line) return Refuse("\nUnable to read '%s'\n", name);
  return line;
}

// The order is that of the numbers in both file formats. The pointers go into the model, which has
// to outlive them.
std::array<int*, 3> DimensionsOf(LinearModelData& model) { return {&model.states, &model.inputs, &model.outputs}; }

bool CheckDimensions(const LinearModelData& model, const std::string& name) {
  if (std::min({model.states, model.inputs, model.outputs}) <= 0) {
    Refuse("\nFile '%s' contains some negative or nul dimensions. This is not authorized.\n", name);
    return false;
  }
  // The product of the larger row count and the larger column count bounds the four matrix sizes
  // at once. With 3 states, 2 inputs and 5 outputs it is 5 * 3 = 15, the size of C. It is formed
  // in double, so it cannot overflow before it is checked.
  const double mostRows = std::max(model.states, model.outputs);
  return CheckNumberCount(mostRows * std::max(model.states, model.inputs), name);
}

struct Matrix {
  char letter;
  int size;
  std::vector<double>& values;
};

// The sizes are int products, so CheckDimensions has to pass first. The values are references to
// the model's own vectors.
std::array<Matrix, 4> MatricesOf(LinearModelData& model) {
  return {{{'A', model.states * model.states, model.a},
           {'B', model.states * model.inputs, model.b},
           {'C', model.outputs * model.states, model.c},
           {'D', model.outputs * model.inputs, model.d}}};
}

// The two failures are kept apart because qelreadssp prints a message for a line without a number
// and none for the end of the file.
enum class LineNumbers { read, endOfFile, noNumber };

// Appends the number at the start of each line until there are that many.
LineNumbers ReadLineNumbers(std::FILE* stream, int count, std::vector<double>& numbers) {
  while (std::cmp_less(numbers.size(), count)) {
    const auto line = ReadNextLine(stream);
    if (!line) return LineNumbers::endOfFile;
    const auto number = platform::ScanDouble(*line);
    if (!number) return LineNumbers::noNumber;
    numbers.push_back(number->value);
  }
  return LineNumbers::read;
}

// It counts only if the rest of the file, from the given line on, is exactly one line for each state.
std::vector<double> ReadTrailingVector(std::FILE* stream, const std::string& firstLine, int states) {
  const auto first = platform::ScanDouble(firstLine);
  if (!first) return {};
  std::vector<double> numbers = {first->value};
  // The first number already counts towards the total, so with 3 states two more lines are read,
  // and a further line after them discards the vector.
  if (ReadLineNumbers(stream, states, numbers) != LineNumbers::read || ReadNextLine(stream)) return {};
  return numbers;
}

// A line such as "2 number of inputs" says which dimension it gives; a bare number gives the one whose turn it is.
int* DimensionOfLine(std::string_view line, int* positional, LinearModelData& model) {
  if (!Contains(line, "number")) return positional;
  if (Contains(line, "state")) return &model.states;
  if (Contains(line, "input")) return &model.inputs;
  // A line that speaks of a number but names no known dimension gives null; it still uses up a
  // turn, and its value is dropped.
  return Contains(line, "output") ? &model.outputs : nullptr;
}

bool ReadDimensionLines(std::FILE* stream, LinearModelData& model) {
  for (int* positional : DimensionsOf(model)) {
    const auto line = ReadNextLine(stream);
    if (!line) return false;
    int* dimension = DimensionOfLine(*line, positional, model);
    // A line without an integer leaves its dimension as it was. One that is still zero at the end
    // is refused by qelreadssp.
    if (const auto number = platform::ScanInt(*line); number && dimension) *dimension = number->value;
  }
  return true;
}

bool ParseDimensions(std::string_view line, LinearModelData& model) {
  for (int* dimension : DimensionsOf(model)) {
    const auto number = platform::ScanInt(line);
    if (!number) return false;
    *dimension = number->value;
    // Dropping what was scanned makes the next turn start behind it: "2 1 3" gives 2 states, 1
    // input and 3 outputs.
    line.remove_prefix(number->length);
  }
  return true;
}

}  // namespace

std::optional<LinearModelData> qelreadjac(const GlobalSystem& system, const std::string& name) {
  const File file = OpenTableFile(system, name);
  const auto firstLine = ReadFirstLine(file, name);
  LinearModelData model;
  if (!firstLine || !ParseDimensions(*firstLine, model) || !CheckDimensions(model, name)) return std::nullopt;

  for (const auto& [letter, size, values] : MatricesOf(model)) {
    if (ReadTableNumbers(file.get(), size, values)) continue;
    SystemError(platform::Format("Unable to read %c matrix.", letter));
    return std::nullopt;
  }

  if (const auto line = ReadNextLine(file.get())) {
    if (Contains(*line, "nilpotency")) {
      return Refuse("\nFile '%s' seems to come from a DAE system. This is not authorized.\n", name);
    }
    model.stateVector = ReadTrailingVector(file.get(), *line, model.states);
  }
  return model;
}

std::optional<LinearModelData> qelreadssp(const GlobalSystem& system, const std::string& name) {
  const File file = OpenTableFile(system, name);
  const auto firstLine = ReadFirstLine(file, name);
  if (!firstLine) return std::nullopt;
  if (Contains(*firstLine, "TRANSF")) {
    return Refuse("\nFile '%s' contains a transfer function. State space model required.\n", name);
  }

  LinearModelData model;
  // Without "STATSP" no dimension is read, so they stay at zero and the next check refuses the
  // file.
  if (Contains(*firstLine, "STATSP") && !ReadDimensionLines(file.get(), model)) return std::nullopt;
  if (model.states == 0 || model.inputs == 0 || model.outputs == 0) {
    return Refuse("\nFile '%s' contains some nul dimensions. This is not authorized.\n", name);
  }
  if (!CheckDimensions(model, name)) return std::nullopt;

  for (const Matrix& matrix : MatricesOf(model)) {
    const LineNumbers outcome = ReadLineNumbers(file.get(), matrix.size, matrix.values);
    if (outcome == LineNumbers::noNumber) return Refuse("\nUnable to read '%s'\n", name);
    if (outcome == LineNumbers::endOfFile) return std::nullopt;
  }
  // The vector is optional here, so a failure is no error, but the numbers appended before it have
  // to go. Unlike in qelreadjac, lines after the vector are not looked at.
  if (ReadLineNumbers(file.get(), model.states, model.stateVector) != LineNumbers::read) model.stateVector.clear();
  return model;
}

}  // namespace qel
