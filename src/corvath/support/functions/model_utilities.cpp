#include "corvath/support/functions/model_utilities.hpp"

#include <algorithm>
#include <utility>

#include "corvath/support/runtime/messages.hpp"
#include "corvath/support/text/convert.hpp"
#include "platform/c_locale.hpp"

namespace corvath {
namespace {

constexpr std::pair<std::string_view, int> builtInShapes[] = {
    {"box", 101},    {"sphere", 102},  {"cylinder", 103},  {"cone", 104},   {"pipe", 105},
    {"beam", 106},   {"wirebox", 107}, {"gearwheel", 108}, {"vector", 109}, {"pipecylinder", 110},
    {"spring", 111}, {"tire", 112},    {"tyre", 112}};
constexpr double numberedShapes = 200;

int Quantized(double fraction, int steps) {
  return std::clamp(TruncateToInteger(steps * fraction - 0.5), 0, steps - 1);
}

}  // namespace

double getMemory(std::span<const double> memory, int rows, int columns) {
  if (rows == 1 && columns == 1) runtimeError("Memory argument to getMemory must be a vector.");
  return memory.front();
}

double putMemory(bool write, std::span<double> memory, int rows, int columns, double value) {
  if (rows == 1 && columns == 1) runtimeError("Memory argument to putMemory must be a vector.");
  if (write) memory.front() = value;
  return 0;
}

void appendMatrixRow(std::span<double> matrix, int leadingDimension, int columns, int& rowCount,
                     std::span<const double> row) {
  runtimeAssert(rowCount >= 0 && rowCount < leadingDimension, "row<=ld", "No room for another row in the matrix");
  for (int j = 0; j < columns; ++j) matrix[j * leadingDimension + rowCount] = j < std::ssize(row) ? row[j] : 0;
  ++rowCount;
}

double shapeCode(std::string_view name) {
  for (const auto& [shape, code] : builtInShapes) {
    if (name == shape) return code;
  }
  const auto number = platform::ScanInt(name);
  return numberedShapes + (number ? number->value : 0);
}

double packFractions(double x1, double x2, double x3, double x4) {
  return ((Quantized(x1, 100) * 100 + Quantized(x2, 100)) * 100 + Quantized(x3, 100)) * 10 + Quantized(x4, 10);
}

}  // namespace corvath
