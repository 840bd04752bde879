#include "corvath/support/functions/printing.hpp"

#include <string>
#include <utility>

#include "platform/c_locale.hpp"

namespace corvath {
namespace {

constexpr std::size_t matrixLineBreak = 200;  // a row goes on in the next line once it is longer than this

void PrintDims(Dims dims) {
  printNamedInteger("Dims: ", static_cast<int>(dims.size()));
  for (const int size : dims) printNamedInteger(" ", size);
}

template <class T>
void PrintNumbers(Array<T> a) {
  PrintDims(a.dims);
  for (int i = 0; i < NrElements(a); ++i) printNamedElement("", i, 1, a.data[i]);
}

}  // namespace

void printNamedInteger(const char* name, int value) { runtimeMessage(platform::Format("%.160s %i", name, value)); }

void printNamedElement(const char* name, int i, int j, double value) {
  runtimeMessage(platform::Format("  %.160s[%i, %i] = %G", name, i, j, value));
}

void printNamedVector(const char* name, std::span<const double> values) {
  std::string line = std::string(name) + " = {";
  for (std::size_t i = 0; i < values.size(); ++i) line += platform::Format("%s%G", i > 0 ? ", " : "", values[i]);
  runtimeMessage(line + "}");
}

void printRealMatrix(const char* name, std::span<const double> values, int rows, int columns, int leadingDimension) {
  runtimeMessage(std::string(name) + " = {");
  runtimeMessage("");
  for (int i = 0; i < rows; ++i) {
    std::string line = "{";
    for (int j = 0; j < columns; ++j) {
      if (j > 0) line += ", ";
      if (line.size() > matrixLineBreak) runtimeMessage(std::exchange(line, {}));
      line += platform::Format("%G", values[j * leadingDimension + i]);
    }
    runtimeMessage(line + (i + 1 < rows ? "}, " : "}"));
  }
  runtimeMessage("");
  runtimeMessage("};");
}

void RealArrayPrint(RealArray a) { PrintNumbers(a); }

void IntegerArrayPrint(IntegerArray a) { PrintNumbers(a); }

void StringArrayPrint(StringArray a) {
  PrintDims(a.dims);
  for (const char* const text : a.data) runtimeMessage(text);
}

}  // namespace corvath
