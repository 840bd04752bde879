// Reading a matrix in the binary form.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "corvath/support/matfile/binary_form.hpp"
#include "corvath/support/matfile/elements.hpp"
#include "corvath/support/matfile/form_readers.hpp"
#include "corvath/support/text/characters.hpp"

namespace corvath {
namespace {

// So much of a stored name is compared with a required one.
constexpr std::size_t comparedNameLength = 100;

// Reads in blocks that double, so that a count which the file does not back costs next to no memory.
template <class Value>
std::optional<std::vector<Value>> ReadValues(std::FILE* stream, std::size_t count) {
  constexpr std::size_t firstBlock = 4096;
  std::vector<Value> values;
  // A count of 10000 is read as 4096, 4096 and 1808 values. Memory grows only after the previous
  // block has arrived in full. A count of 0 reads nothing and gives an empty vector, while one
  // short block discards all that was read.
  while (values.size() < count) {
    const std::size_t done = values.size();
    const std::size_t block = std::min(count - done, std::max(done, firstBlock));
    values.resize(done + block);
    if (std::fread(&values[done], sizeof(Value), block, stream) != block) return std::nullopt;
  }
  return values;
}

int GetName(Mat4ReadFile& file, std::int32_t namlen, const std::string& requiredName) {
  if (namlen < 0 && requiredName.empty()) {
    return mat4::Fail(mat4::unreadable,
                      "Error when reading matrix from file \"%.400s\",\nbecause it is not possible to allocate storage "
                      "for\nthe matrix name (length = %d)\n:%.400s\n",
                      file.fileName.c_str(), namlen, std::strerror(ENOMEM));
  }
  // A negative length gets this far only if a name is required. It then counts as 0, and the empty
  // name ends in a mismatch instead of a read error.
  const auto bytes = ReadValues<char>(file.fp.get(), std::max(namlen, 0));
  if (!bytes) return mat4::FailHeader(mat4::unreadable, file, mat4::ShortReadReason(file));

  std::string& name = file.matrix.name;
  // The name ends at its first zero, or with the last byte if the file stored no terminator.
  name.assign(bytes->begin(), std::ranges::find(*bytes, '\0'));
  if (requiredName.empty()) return mat4::ok;
  // The name is a reference into file.matrix, so the shortened form is also what later messages
  // show.
  name = name.substr(0, comparedNameLength);
  if (name == requiredName) return mat4::ok;
  return mat4::Fail(mat4::mismatch,
                    "Error when reading matrix \"%.400s\" from file \"%.400s\",\n"
                    "because matrix-name = \"%.400s\" required.\n",
                    name.c_str(), file.fileName.c_str(), requiredName.c_str());
}

// Splits the two lowest decimal digits: 20 is precision 2 with flag 0, an integer matrix, and 51
// is precision 5 with flag 1, a text. The precision of a text is not judged here but in
// mat4GetBinaryChar, which accepts other values than the numeric kinds do.
int DecodeType(Mat4ReadFile& file, std::int32_t typeCode) {
  Mat4Header& header = file.matrix;
  header.precision = typeCode / 10 % 10;
  const int typeFlag = typeCode % 10;
  if (typeFlag == mat4::textFlag) {
    header.type = Mat4Type::charMatrix;
  } else if (typeFlag != mat4::numericFlag) {
    return mat4::Fail(mat4::unreadable,
                      "Wrong type flag (= %d) of matrix \"%.400s\" on file \"%.400s\".\n"
                      "The type flag must be 0 (= numeric matrix) or 1 (= character matrix).\n",
                      typeFlag, header.name.c_str(), file.fileName.c_str());
  } else if (header.precision == mat4::doublePrecision) {
    header.type = Mat4Type::doubleMatrix;
  } else if (header.precision == mat4::singlePrecision) {
    header.type = Mat4Type::realMatrix;
  } else if (header.precision == mat4::integerPrecision) {
    header.type = Mat4Type::integerMatrix;
  } else {
    return mat4::Fail(
        mat4::unreadable,
        "Wrong precision flag (= %d) of numeric matrix \"%.400s\" on file \"%.400s\"\n"
        "Flag must be 0 (= 64-bit floating point), 1 (= 32-bit floating point) or 2 (= 32-bit integer).\n",
        header.precision, header.name.c_str(), file.fileName.c_str());
  }
  return mat4::ok;
}

// Reads the elements, which the file holds as `Value`, into any storage.
template <class Value, class Storage>
bool GetElements(const Mat4ReadFile& file, mat4::Shape shape, Storage& storage) {
  auto values = ReadValues<Value>(file.fp.get(), shape.count());
  // Imaginary parts are read and dropped. Without this, the stream would stand in the middle of
  // the matrix, and the next header would be read from its elements.
  if (!values || (file.matrix.imaginary && !ReadValues<Value>(file.fp.get(), shape.count()))) return false;
  // Values move into the storage unchanged if type and order already agree; otherwise Arrange
  // places and converts them one by one.
  storage = mat4::Arrange<Storage>(std::move(*values), shape, file.bstruct);
  return true;
}

// The file's type selects how many bytes an element has, independently of the storage to fill.
// Text cannot arrive here, since CheckKind refuses it for a numeric request, so what is left at
// the end is double.
bool GetNumbers(const Mat4ReadFile& file, mat4::Shape shape, mat4::Numeric auto& storage) {
  if (file.matrix.type == Mat4Type::integerMatrix) return GetElements<std::int32_t>(file, shape, storage);
  if (file.matrix.type == Mat4Type::realMatrix) return GetElements<float>(file, shape, storage);
  return GetElements<double>(file, shape, storage);
}

int mat4GetBinaryChar(const Mat4ReadFile& file, Mat4Matrix& matrix, bool trimBlanks) {
  const int precision = file.matrix.precision;
  // Characters may be stored as single bytes or as doubles, one number for each character;
  // GetElements converts the latter to char.
  if (precision != mat4::doublePrecision && precision != mat4::bytePrecision) {
    return mat4::Fail(mat4::unreadable,
                      "Wrong precision flag (= %d) of character matrix \"%.400s(%d,%d)\"\non file \"%.400s\".\n"
                      "Flag must be 0 (= 64-bit) or 5 (= 8-bit unsigned integer).\n",
                      precision, matrix.name.c_str(), matrix.nrow, matrix.ncol, file.fileName.c_str());
  }
  auto& rows = std::get<mat4::TextRows>(matrix.data);
  const mat4::Shape shape = mat4::ShapeOf(matrix);
  const bool read =
      precision == mat4::bytePrecision ? GetElements<char>(file, shape, rows) : GetElements<double>(file, shape, rows);
  if (!read) return mat4::FailCharData(file);

  // Rows come in with the full width of the matrix, so the padding at their ends has to go.
  // Without trimBlanks, trailing blanks count as text and only trailing zeros are removed.
  for (std::string& row : rows) {
    while (!row.empty() && (trimBlanks ? isspaceC(row.back()) : row.back() == '\0')) row.pop_back();
  }
  // A zero ends the text of its row, but still counts towards the width.
  matrix.ncol = mat4::LongestRow(rows);
  // This must follow the computation of ncol: a row "a\0b" counts as 3 wide, yet keeps only "a".
  for (std::string& row : rows) row.resize(std::strlen(row.c_str()));
  return mat4::ok;
}

}  // namespace

int mat4GetBinaryHeader(Mat4ReadFile& file, const std::string& requiredName) {
  mat4::BinaryHeader stored{};
  // Reading single bytes instead of one whole item gives the number that arrived, which tells a
  // file that ends between two matrices (0 bytes) from one that breaks off inside a header.
  if (const std::size_t bytes = std::fread(&stored, 1, sizeof stored, file.fp.get()); bytes != sizeof stored) {
    const bool properEnd = bytes == 0 && std::feof(file.fp.get());
    return mat4::FailHeader(properEnd ? mat4::noMatrix : mat4::unreadable, file, mat4::ShortReadReason(file));
  }
  // A type with a thousands digit is refused before its other digits are used. The text that newer
  // MATLAB files begin with also ends up here, as its first four bytes form a large number.
  if (const int machineFormat = stored.type / 1000; machineFormat != 0) {
    return mat4::Fail(mat4::unreadable,
                      "Cannot read matrix from file \"%.400s\".\n"
                      "The file has incorrect format (note that binary files must be saved with '-v4' in MATLAB).\n",
                      file.fileName.c_str());
  }
  // The name follows the header directly, so it has to be read before the elements whatever the
  // type is. DecodeType also needs it for its messages.
  if (const int code = GetName(file, stored.namlen, requiredName)) return code;

  const bool transposed = file.bstruct == Mat4Layout::binTrans;
  // With binTrans the file describes the transposed matrix: a stored header of 3 by 2 becomes 2
  // rows and 3 columns. Negative dimensions pass through here and are caught by
  // mat4CheckMatrixHeader.
  file.matrix.nrow = transposed ? stored.ncols : stored.mrows;
  file.matrix.ncol = transposed ? stored.mrows : stored.ncols;
  file.matrix.imaginary = stored.imagf == 1;
  return DecodeType(file, stored.type);
}

// The storage already chosen in `matrix` decides the branch, not the type on file. It is never the
// empty alternative, because DeliveredType replaces a voidMatrix request by a real type. A
// std::bad_alloc from the readers is left to GetData.
int mat4GetBinaryData(const Mat4ReadFile& file, Mat4Matrix& matrix, bool trimBlanks) {
  const auto get = [&]<class Storage>(Storage& storage) {
    if constexpr (mat4::Numeric<Storage>) {
      return GetNumbers(file, mat4::ShapeOf(matrix), storage) ? mat4::ok : mat4::FailNumericData(file);
    } else {
      return mat4GetBinaryChar(file, matrix, trimBlanks);
    }
  };
  return std::visit(get, matrix.data);
}

}  // namespace corvath
