// Values shown to the user while the model runs, each line as one information message.
#pragma once

#include <span>

#include "corvath/support/arrays/array.hpp"

namespace corvath {

// These two cut the name to 160 characters.
void printNamedInteger(const char* name, int value);
void printNamedElement(const char* name, int i, int j, double value);

// name = {1, 2.5}
void printNamedVector(const char* name, std::span<const double> values);

// A line for each row, or several for a long one. The values are stored by columns.
void printRealMatrix(const char* name, std::span<const double> values, int rows, int columns, int leadingDimension);

// The number of dimensions, each size, and then each element.
void RealArrayPrint(RealArray a);
void IntegerArrayPrint(IntegerArray a);
void StringArrayPrint(StringArray a);

}  // namespace corvath
