// Arrays read from, and written to, the named matrices of MATLAB version 4 files.
//
// Readers take the first matrix of the name, and treat a class matrix like any other. Their results lie on the storage
// stacks. A vector is written as one column, a scalar as a 1 by 1 matrix and a text as one row of characters.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "corvath/support/arrays/array.hpp"

namespace corvath {

// The matrix must have exactly these sizes.
RealArray readRealMatrix(const std::string& fileName, std::string_view matrixName, int rows, int cols);

// {rows, columns}
IntegerArray readMatrixSize(const std::string& fileName, std::string_view matrixName);

// A row for each matrix: its name, and "Integer", "Real" or "Unknown".
StringArray readMatrixList(const std::string& fileName);

// As a vector or a matrix, for `ndims` 1 or 2. Texts come only as a vector, and last until the library is unloaded.
RealArray readRealArray(const std::string& fileName, std::string_view matrixName, int ndims);
IntegerArray readIntegerArray(const std::string& fileName, std::string_view matrixName, int ndims);
StringArray readStringArray(const std::string& fileName, std::string_view matrixName, int ndims);

double readRealScalar(const std::string& fileName, std::string_view matrixName);
int readIntegerScalar(const std::string& fileName, std::string_view matrixName);
const char* readStringScalar(const std::string& fileName, std::string_view matrixName);

// Whether the file was written. Appending rewrites the file in binary form, without any old matrix of the same name;
// a file that cannot be carried over whole, or whose successor does not fit on the disk, is left as it is.
[[nodiscard]] bool writeRealMatrix(const std::string& fileName, std::string_view matrixName, RealArray matrix,
                                   bool append);

struct NamedVariable {
  std::string_view name;
  std::variant<int, double, const char*, IntegerArray, RealArray, StringArray> value;
};

// A new file with a matrix for each variable.
void writeVariables(const std::string& fileName, List<NamedVariable> variables);

}  // namespace corvath
