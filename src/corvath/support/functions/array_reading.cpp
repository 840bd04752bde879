// Reading arrays and scalars from matrix files.
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

#include "corvath/support/arrays/matrices.hpp"
#include "corvath/support/arrays/shape.hpp"
#include "corvath/support/functions/array_files.hpp"
#include "corvath/support/matfile/reader.hpp"

namespace corvath {
namespace {

// Keeps one copy of each text for good, so that reading a file in every evaluation takes no more memory.
class TextPool {
 public:
  // Insertion returns the element already there when the text is known. The set keeps its strings
  // in nodes that do not move when it grows, and nothing is erased, so earlier pointers stay
  // valid. The lock covers both lookup and insertion, as concurrent readers share the pool.
  const char* Intern(const std::string& text) {
    const std::lock_guard lock(lock_);
    return texts_.insert(text).first->c_str();
  }

 private:
  std::mutex lock_;
  std::unordered_set<std::string> texts_;
};

TextPool textsRead;

// Which failures a reader reports in the matrix library's words. The others end as a matrix that was not found.
struct Reporting {
  bool open = true;
  bool read = true;
};

// When a failed opening is not to be reported, the file is returned as the failed call left it,
// and Find tests its fp before reading.
Mat4ReadFile Open(const std::string& fileName, Reporting reporting) {
  Mat4ReadFile file;
  if (mat4GetOpen(fileName, "NoClass", std::nullopt, file) != mat4::ok && reporting.open) {
    FailAssertion("ret==0", mat4ErrorMessage());
  }
  return file;
}

// Goes through the matrices in file order and stops at the first match, so later matrices are not
// read, but a failure before the match ends the search.
Mat4Matrix Find(const std::string& fileName, std::string_view name, Reporting reporting = {}, bool trimBlanks = true) {
  Mat4ReadFile file = Open(fileName, reporting);
  while (file.fp) {
    Mat4Matrix matrix;
    if (mat4GetMatrix(file, matrix, Mat4Type::voidMatrix, trimBlanks) != mat4::ok) {
      // With reading reported, the search ends here in the library's message, and the failure
      // after the loop is not reached.
      if (reporting.read) FailAssertion("ret<=1", mat4ErrorMessage());
      break;
    }
    if (matrix.name == name) return matrix;
  }
  FailAssertion("found", "Read of matrix failed");
}

template <class T, class Stored>
Array<T> FromColumns(const Mat4Matrix& matrix) {
  // Stored must be the element type that the matrix holds, as std::get throws otherwise. Callers
  // therefore look at the type first.
  const auto& columns = std::get<std::vector<Stored>>(matrix.data);
  // The file's order is column by column: in a 2 by 3 matrix, row 1 and column 2, counted from 0,
  // lie at 1 + 2 * 2 = 5, the last element.
  return MatrixOf<T>(matrix.nrow, matrix.ncol, [&](int i, int j) { return columns[i + j * matrix.nrow]; });
}

RealArray ToReals(const Mat4Matrix& matrix) {
  switch (matrix.type()) {
    case Mat4Type::integerMatrix:
      return FromColumns<double, int>(matrix);
    case Mat4Type::realMatrix:
      return FromColumns<double, float>(matrix);
    case Mat4Type::doubleMatrix:
      return FromColumns<double, double>(matrix);
    default:
      FailAssertion("matrix.type==doubleMatrix || matrix.type==realMatrix || matrix.type==integerMatrix",
                    "No string matrices allowed");
  }
}

// Called before the file is opened, so a wrong `ndims` is reported ahead of any trouble with the
// file.
void RequireVectorOrMatrix(int ndims) {
  runtimeAssert(ndims == 1 || ndims == 2, "(ndims<=2)&&(ndims>=1)",
                "Current version can only read scalars, vectors, and matrices");
}

const char* TypeWord(Mat4Type type) {
  if (type == Mat4Type::integerMatrix) return "Integer";
  return type == Mat4Type::realMatrix || type == Mat4Type::doubleMatrix ? "Real" : "Unknown";
}

}  // namespace

RealArray readRealMatrix(const std::string& fileName, std::string_view matrixName, int rows, int cols) {
  const Mat4Matrix matrix = Find(fileName, matrixName);
  runtimeAssert(rows == matrix.nrow && cols == matrix.ncol, "rows==matrix.nrow && cols==matrix.ncol",
                "Matrix dimension incorrect");
  return ToReals(matrix);
}

IntegerArray readMatrixSize(const std::string& fileName, std::string_view matrixName) {
  const Mat4Matrix matrix = Find(fileName, matrixName);
  return VectorFromScalars<int>({matrix.nrow, matrix.ncol});
}

StringArray readMatrixList(const std::string& fileName) {
  Mat4ReadFile file = Open(fileName, {});
  std::vector<const char*> texts;
  // The list ends at the first code other than ok, and the matrix is emptied between rounds.
  for (Mat4Matrix matrix; mat4GetNextMatrix(file, matrix) == mat4::ok; matrix = {}) {
    // The name must be copied, since the matrix is reused for the next round. The type word is a
    // literal and needs no copy.
    texts.push_back(NewSimpleString(matrix.name));
    texts.push_back(TypeWord(matrix.type()));
  }
  // Names and type words alternate, so the type of matrix 1 is at 2 * 1 + 1 = 3.
  return MatrixOf<const char*>(CheckedSize(texts.size() / 2), 2, [&](int i, int j) { return texts[2 * i + j]; });
}

RealArray readRealArray(const std::string& fileName, std::string_view matrixName, int ndims) {
  RequireVectorOrMatrix(ndims);
  const RealArray array = ToReals(Find(fileName, matrixName));
  // A 1 by 4 and a 4 by 1 matrix both become a vector of 4, while AsVector refuses a 2 by 3
  // matrix.
  return ndims == 1 ? AsVector(array) : array;
}

IntegerArray readIntegerArray(const std::string& fileName, std::string_view matrixName, int ndims) {
  RequireVectorOrMatrix(ndims);
  // With both reports off, a file that cannot be opened or read ends in the same message as a
  // missing name.
  const Mat4Matrix matrix = Find(fileName, matrixName, {.open = false, .read = false});
  // Real matrices are refused rather than rounded, and FromColumns relies on this check.
  runtimeAssert(matrix.type() == Mat4Type::integerMatrix, "matrix.type==integerMatrix", "Integer matrix required");
  const IntegerArray array = FromColumns<int, int>(matrix);
  return ndims == 1 ? AsVector(array) : array;
}

StringArray readStringArray(const std::string& fileName, std::string_view matrixName, int ndims) {
  runtimeAssert(ndims == 1, "(ndims<=1)&&(ndims>=1)", "Current version can only read scalars and vectors");
  const Mat4Matrix matrix = Find(fileName, matrixName, {.open = false}, /*trimBlanks=*/false);
  runtimeAssert(matrix.type() == Mat4Type::charMatrix, "matrix.type==charMatrix", "Only string matrices allowed");
  const StringArray array = VectorAlloc<const char*>(matrix.nrow);
  // The strings of the matrix die with it on return, so the result points to the pool's copies
  // instead.
  std::ranges::transform(std::get<std::vector<std::string>>(matrix.data), array.data.begin(),
                         [](const std::string& row) { return textsRead.Intern(row); });
  return array;
}

double readRealScalar(const std::string& fileName, std::string_view matrixName) {
  // Reading as a matrix leaves the check of the shape to AsScalar, which accepts exactly one
  // element.
  return AsScalar(readRealArray(fileName, matrixName, 2));
}

int readIntegerScalar(const std::string& fileName, std::string_view matrixName) {
  return AsScalar(readIntegerArray(fileName, matrixName, 2));
}

const char* readStringScalar(const std::string& fileName, std::string_view matrixName) {
  // The vector has one element for each row, so the matrix must have a single row.
  return AsScalar(readStringArray(fileName, matrixName, 1));
}

}  // namespace corvath
