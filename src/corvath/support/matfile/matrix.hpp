// What the matrix-file library reads and writes: named two-dimensional matrices, in the MATLAB version 4 binary form
// or in a text form. Every operation that can fail returns a code, 0 for success, and leaves a message.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace corvath {

enum class Mat4Type { voidMatrix, integerMatrix, realMatrix, doubleMatrix, charMatrix, realRowMatrix, doubleRowMatrix };

enum class Mat4Format { text, binary };

// How a binary file orders the elements of a matrix: column after column, or row after row.
enum class Mat4Layout { binNormal, binTrans };

// The storage of each Mat4Type, in that order. The three plain numeric types are column-major: element (i, j) has the
// index i + j * nrow. The others hold one text or one vector for each row.
using Mat4Data =
    std::variant<std::monostate, std::vector<std::int32_t>, std::vector<float>, std::vector<double>,
                 std::vector<std::string>, std::vector<std::vector<float>>, std::vector<std::vector<double>>>;

struct Mat4Matrix {
  std::string name;
  std::int32_t nrow = 0;
  std::int32_t ncol = 0;  // of a charMatrix that was read: the length of its longest row
  Mat4Data data;

  Mat4Type type() const { return static_cast<Mat4Type>(data.index()); }
  bool operator==(const Mat4Matrix&) const = default;
};

// A matrix of that type without name or elements.
Mat4Matrix mat4InitMatrix(Mat4Type type = Mat4Type::voidMatrix);

namespace mat4 {

inline constexpr int ok = 0;
inline constexpr int failed = 1;      // writing
inline constexpr int mismatch = 2;    // the matrix read is not the one requested
inline constexpr int noMatrix = 3;    // the file ends where the next matrix would begin
inline constexpr int unreadable = 4;  // a malformed file or a read error
inline constexpr int notOpen = 4;

}  // namespace mat4

// The text of the calling thread's latest failure.
const char* mat4ErrorMessage();

namespace mat4 {

// Sets the message and gives the code. Inserted texts are cut with "%.400s", so that three of them always fit.
[[gnu::format(printf, 2, 3)]] int Fail(int code, const char* format, ...);
int FailNotOpen();

}  // namespace mat4
}  // namespace corvath
