// The growing matrix. Its rows go to the end of the file, and its header is rewritten in place behind each of them.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "corvath/support/matfile/form_writers.hpp"
#include "corvath/support/matfile/writer.hpp"
#include "corvath/support/text/print.hpp"

namespace corvath {
namespace {

// Blanks behind the first dimensions of a text declaration, which leave room for any row count.
constexpr int declarationRoom = 29;

using GrowingMatrix = Mat4File::GrowingMatrix;

bool HoldsDoubles(const GrowingMatrix& matrix) { return matrix.rowType == Mat4Type::doubleMatrix; }

// The dimensions are swapped against the text declaration: the file is binTrans, so each row is
// stored as a column and the growing count comes last. New rows can then simply follow the old
// ones, and only the header changes.
bool PutBinaryRheader(const Mat4File& file, const GrowingMatrix& matrix) {
  return mat4::PutBinaryHeader(file.fp.get(), HoldsDoubles(matrix) ? mat4::typeCode<double> : mat4::typeCode<float>,
                               matrix.rowNcol, matrix.rowCount, matrix.rowName);
}

// Keeps in `headerPos` the place to which RewriteHeader returns. In the text form the type word
// and the name go out before that place is taken, since they stay the same; in the binary form the
// whole header is rewritten.
bool PutFirstHeader(const Mat4File& file, GrowingMatrix& matrix) {
  std::FILE* stream = file.fp.get();
  const bool text = file.format == Mat4Format::text;
  if (text && fprintfC(stream, "%s %s", HoldsDoubles(matrix) ? "double" : "float", matrix.rowName.c_str()) < 0) {
    return false;
  }
  matrix.headerPos = std::ftell(stream);
  if (matrix.headerPos < 0) return false;
  // With 3 columns this puts " (0,3)" and the blanks. The first rewrite, "(1,3) ", starts on the
  // leading blank and covers exactly these six characters, its own trailing blank hiding the old
  // parenthesis. Higher counts run into the blanks and not into the line end.
  return text ? fprintfC(stream, " (0,%d)%*s\n", matrix.rowNcol, declarationRoom, "") >= 0
              : PutBinaryRheader(file, matrix);
}

// Going back to the end flushes the stream.
bool RewriteHeader(const Mat4File& file, const GrowingMatrix& matrix) {
  std::FILE* stream = file.fp.get();
  if (std::fseek(stream, matrix.headerPos, SEEK_SET) != 0) return false;
  const bool written = file.format == Mat4Format::text
                           ? fprintfC(stream, "(%d,%d) ", matrix.rowCount, matrix.rowNcol) >= 0
                           : PutBinaryRheader(file, matrix);
  // The seek stands first in the condition so that it is done even after a failed write; the next
  // row relies on the stream being at the end.
  return std::fseek(stream, 0, SEEK_END) == 0 && written;
}

// Binary values must have the size that the header's type code announces, so the floats are
// widened for a matrix of doubles. In the text form both types are written with the digits of a
// float.
bool PutRow(const Mat4File& file, const GrowingMatrix& matrix, std::span<const float> row) {
  if (file.format == Mat4Format::text) return mat4::PutTextRow(file.fp.get(), row);
  if (HoldsDoubles(matrix)) return mat4::Write(file.fp.get(), std::vector<double>(row.begin(), row.end()));
  return mat4::Write(file.fp.get(), row);
}

// Removes what reached the file of a failed row, which a reader would take for the start of the next row or matrix.
void CutBackTo(std::FILE* stream, long end) {
  // What is still buffered has to go out before the cut, or a later flush would put it behind the
  // new end.
  std::fflush(stream);
  std::clearerr(stream);
  [[maybe_unused]] const int ignored = ftruncate(fileno(stream), end);
  // The cut works on the descriptor, below the stream, whose position may now lie behind the end
  // of the file.
  std::fseek(stream, end, SEEK_SET);
}

// Takes its reason from `errno`, so call it before anything else that may set that.
int FailRowWise(const Mat4File& file, const GrowingMatrix& matrix) {
  return mat4::Fail(mat4::failed, "Error when writing matrix \"%.400s\" row-wise to file \"%.400s\":\n%.400s\n",
                    matrix.rowName.c_str(), file.shownName(), std::strerror(errno));
}

// The failed row is not counted yet, hence the 1 added for a number that starts at 1.
int FailRow(const Mat4File& file, const GrowingMatrix& matrix, const char* reason) {
  return mat4::Fail(mat4::failed,
                    "Error when writing row %d of matrix \"%.400s\" row-wise\nto file \"%.400s\": %.400s\n",
                    matrix.rowCount + 1, matrix.rowName.c_str(), file.shownName(), reason);
}

}  // namespace

// Starts the growing matrix; mat4PutRrow then adds the rows and mat4PutRclose ends it. All
// arguments are checked before anything is written, so a refused call leaves the file as it was.
int mat4PutRinit(Mat4File& file, const std::string& name, std::int32_t ncol, Mat4Type type) {
  using enum Mat4Type;
  if (!file.fp) return mat4::FailNotOpen();
  if (!file.isFile()) {
    return mat4::Fail(mat4::failed,
                      "Not possible to use functions mat4PutRxxx, in order to write\n"
                      "matrix \"%.400s\" row-wise, because output stream is no file, but stdout.\n",
                      name.c_str());
  }
  // Either kind of row type is accepted, but only the matrix type is stored, so that HoldsDoubles
  // has one value to compare with.
  const bool doubles = type == doubleMatrix || type == doubleRowMatrix;
  if (!doubles && type != realMatrix && type != realRowMatrix) {
    return mat4::Fail(mat4::failed,
                      "Wrong argument \"type\" (= %d) in function mat4PutRinit,\n"
                      "when initializing writing of matrix \"%.400s\" to file \"%.400s\".\n"
                      "(type = realMatrix or doubleMatrix required).\n",
                      static_cast<int>(type), name.c_str(), file.shownName());
  }
  if (file.bstruct != Mat4Layout::binTrans) {
    return mat4::Fail(mat4::failed,
                      "In order to write matrix \"%.400s\" row-wise to file \"%.400s\",\n"
                      "the file has to be opened with \"bstruct = binTrans\" and not\n"
                      "with \"bstruct = binNormal\" (function mat4PutOpen).\n",
                      name.c_str(), file.shownName());
  }

  GrowingMatrix& matrix = file.growing.emplace(GrowingMatrix{name, doubles ? doubleMatrix : realMatrix, ncol});
  // Flushed, so that a failure of the first row loses nothing but that row.
  return PutFirstHeader(file, matrix) && std::fflush(file.fp.get()) == 0 ? mat4::ok : FailRowWise(file, matrix);
}

// Appends the row and flushes it before the header counts it. If the program stops between the two
// steps, the header still speaks only of complete rows.
int mat4PutRrow(Mat4File& file, std::span<const float> row) {
  if (!file.fp || !file.growing) return mat4::FailNotOpen();
  GrowingMatrix& matrix = *file.growing;
  if (std::ssize(row) != matrix.rowNcol) return FailRow(file, matrix, "The row has the wrong length.");

  std::FILE* stream = file.fp.get();
  // The stream is at the end of the file here, left there by the first header or by the last
  // rewrite. A failed row is cut back to this point.
  const long end = std::ftell(stream);
  if (!PutRow(file, matrix, row) || std::fflush(stream) != 0) {
    FailRow(file, matrix, std::strerror(errno));
  } else if (++matrix.rowCount; !RewriteHeader(file, matrix)) {
    // The count was raised before the rewrite because the header is made from it, so a failure has
    // to lower it again.
    FailRowWise(file, matrix);
    --matrix.rowCount;
  } else {
    return mat4::ok;
  }
  // Comes after the messages, since its calls may change the `errno` that they report.
  CutBackTo(stream, end);
  return mat4::failed;
}

// Without a growing matrix there is nothing to do, so a second call succeeds.
int mat4PutRclose(Mat4File& file) {
  if (!file.fp || !file.growing) return mat4::ok;
  const GrowingMatrix& matrix = *file.growing;
  // The empty line with which a whole matrix in text form ends too; a binary matrix ends with its
  // last value.
  const bool ended = file.format == Mat4Format::binary || std::fputc('\n', file.fp.get()) != EOF;
  // The header is rewritten even if no row came, which moves the parenthesis up to the name, as
  // the text reader's scan expects it.
  const int code = ended && RewriteHeader(file, matrix) ? mat4::ok : FailRowWise(file, matrix);
  // Done after a failure too, and only now, because `matrix` refers into it.
  file.growing.reset();
  return code;
}

}  // namespace corvath
