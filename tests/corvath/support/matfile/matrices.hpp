// Small matrices of every type, and whole files of them.
#pragma once

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "corvath/support/matfile/reader.hpp"
#include "corvath/support/matfile/writer.hpp"
#include "tests/support/scratch.hpp"

namespace corvath {

using Integers = std::vector<std::int32_t>;
using Floats = std::vector<float>;
using Doubles = std::vector<double>;
using Texts = std::vector<std::string>;
using Matrices = std::vector<Mat4Matrix>;
using enum Mat4Format;
using enum Mat4Layout;
using enum Mat4Type;
using testing::HasSubstr;

// GoogleTest finds this by the argument's namespace and uses it to show matrices in failure
// messages.
inline void PrintTo(const Mat4Matrix& matrix, std::ostream* out) {
  *out << matrix.name << '(' << matrix.nrow << ',' << matrix.ncol << ") " << testing::PrintToString(matrix.data);
}

// The numeric ones all have the rows 1 2 3 and 4 5 6.
inline const Mat4Matrix integers = {"int", 2, 3, Integers{1, 4, 2, 5, 3, 6}};
// Flat data runs down the columns, so 1 4 is the first column.
inline const Mat4Matrix floats = {"float", 2, 3, Floats{1, 4, 2, 5, 3, 6}};
inline const Mat4Matrix doubles = {"double", 2, 3, Doubles{1, 4, 2, 5, 3, 6}};
// The row types hold one vector per row instead, for the same matrix.
inline const Mat4Matrix floatRows = {"floatRows", 2, 3, std::vector<Floats>{{1, 2, 3}, {4, 5, 6}}};
inline const Mat4Matrix doubleRows = {"doubleRows", 2, 3, std::vector<Doubles>{{1, 2, 3}, {4, 5, 6}}};
inline const Mat4Matrix texts = {"text", 3, 4, Texts{"ab", "", "abcd"}};

class MatrixFiles : public testing::Test {
 protected:
  // A failed assertion leaves this function but not the test that called it.
  void Write(Mat4Format format, Mat4Layout layout, const Matrices& matrices,
             const Mat4Class& fileClass = {"Test", "1.0"}) {
    Mat4File file;
    ASSERT_EQ(mat4PutOpen(path, format, layout, fileClass, file), 0);
    for (const Mat4Matrix& matrix : matrices) ASSERT_EQ(mat4PutMatrixPlain(file, matrix), 0) << mat4ErrorMessage();
    ASSERT_EQ(mat4PutClose(file), 0);
  }

  // Reads until a call returns a nonzero code, which must be expectedEnd: noMatrix for a clean
  // end, another code for a damaged file.
  Matrices ReadAll(std::string_view className = "Test", int expectedEnd = mat4::noMatrix) {
    Mat4ReadFile file;
    EXPECT_EQ(mat4GetOpen(path, className, std::nullopt, file), 0) << mat4ErrorMessage();
    Matrices matrices;
    int code = 0;
    while ((code = mat4GetNextMatrix(file, matrices.emplace_back())) == 0) continue;
    EXPECT_EQ(code, expectedEnd) << mat4ErrorMessage();
    // An element is added before each read, so the last one belongs to the read that ended the
    // loop and holds no matrix.
    matrices.pop_back();
    return matrices;
  }

  // Replaces the whole file, so a test can go through many contents in turn.
  void SetBytes(std::string_view bytes) { path = scratch.Write("file.mat", bytes); }

  test::ScratchDirectory scratch;
  // Its initialiser uses scratch, which therefore has to be declared first.
  std::string path = scratch.Path("file.mat");
};

}  // namespace corvath
