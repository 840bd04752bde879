// Reading matrix files of either form, one matrix after the other. Nothing is searched for: a caller that wants one
// matrix reads them in turn. Memory is taken as the values arrive, never on the word of a header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "corvath/support/matfile/matrix.hpp"
#include "platform/file.hpp"

namespace corvath {

// What a file says of a matrix before its values.
struct Mat4Header {
  std::string name;
  std::int32_t nrow = 0;
  std::int32_t ncol = 0;
  Mat4Type type = Mat4Type::voidMatrix;
  int precision = 0;       // the binary form's precision flag
  bool imaginary = false;  // the file holds imaginary parts too, which are passed over
};

// Closes itself.
struct Mat4ReadFile {
  std::string fileName;
  platform::File fp;
  Mat4Format format = Mat4Format::text;
  Mat4Layout bstruct = Mat4Layout::binNormal;
  Mat4Matrix Aclass;  // rows: class name, version, description and perhaps the layout
  Mat4Header matrix;  // of the matrix read last
};

// The codes with which mat4GetOpen fails.
namespace mat4::open {

inline constexpr int numericClassMatrix = 1;
inline constexpr int wrongClass = 2;
inline constexpr int wrongVersion = 3;
inline constexpr int endsBeforeClassMatrix = 4;
inline constexpr int failed = 5;

}  // namespace mat4::open

// Opens the file and checks its class matrix; without a version any is accepted. With the class name "NoClass" a class
// matrix is neither required nor interpreted, so the matrices of a binTrans file arrive transposed.
int mat4GetOpen(const std::string& fileName, std::string_view className, std::optional<std::string_view> version,
                Mat4ReadFile& file);

// Reads the next matrix: mat4::ok, mismatch, noMatrix, unreadable or notOpen. After a failure `matrix` is unchanged and
// the file is good for nothing but closing. A matrix without elements succeeds, but leaves a message.
//
// On entry `matrix` is the request, and an empty one accepts anything:
// - a name is required as it stands;
// - a dimension above 0 is required exactly, and one below 0 gives the most that is accepted;
// - the type is the one to deliver, except that floats on file are never widened to a requested double type.
// Without a requested type, floats and doubles are delivered as `preferredType` if that is realMatrix or doubleMatrix.
// The rows of a binary charMatrix lose their trailing white space with `trimBlanks`, and else their trailing zeros.
int mat4GetMatrix(Mat4ReadFile& file, Mat4Matrix& matrix, Mat4Type preferredType, bool trimBlanks);

inline int mat4GetNextMatrix(Mat4ReadFile& file, Mat4Matrix& matrix) {
  return mat4GetMatrix(file, matrix, Mat4Type::voidMatrix, true);
}

inline void mat4GetClose(Mat4ReadFile& file) { file = {}; }

}  // namespace corvath
