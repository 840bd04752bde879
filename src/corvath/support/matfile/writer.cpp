/*
 * Writes matrices to a stdio stream in the text or the binary form. mat4PutOpen fills a Mat4File
 * and writes the class matrix through the same mat4PutMatrix that callers use afterwards. That
 * function checks the data against the dimensions and hands them to the text or the binary writer.
 * mat4PutClose then reports whether the last buffered bytes went out.
 */
#include "corvath/support/matfile/writer.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "corvath/support/matfile/elements.hpp"
#include "corvath/support/matfile/form_writers.hpp"

namespace corvath {
namespace {

// A 2 by 3 matrix needs one block of 6 elements, or 2 rows of 3 each. Text is checked by its
// number of rows alone, so its lines may differ in length and ncol may be 0.
bool StorageFitsDimensions(const Mat4Matrix& matrix) {
  if (matrix.nrow < 0 || matrix.ncol < 0) return false;
  const mat4::Shape shape = mat4::ShapeOf(matrix);
  const auto fits = [&]<class Storage>(const Storage& storage) {
    if constexpr (mat4::NumericBlock<Storage>) {
      return storage.size() == shape.count();
    } else if constexpr (mat4::NumericRows<Storage>) {
      return storage.size() == shape.nrow &&
             std::ranges::all_of(storage, [&](const auto& row) { return row.size() == shape.ncol; });
    } else if constexpr (std::same_as<Storage, mat4::TextRows>) {
      return storage.size() == shape.nrow;
    } else {
      return false;
    }
  };
  return std::visit(fits, matrix.data);
}

int FailMatrix(const Mat4File& file, const Mat4Matrix& matrix, const char* reason) {
  return mat4::Fail(mat4::failed, "Error when writing matrix \"%.400s(%d,%d)\" to file \"%.400s\":\n%.400s\n",
                    matrix.name.c_str(), matrix.nrow, matrix.ncol, file.shownName(), reason);
}

// Never transposed itself: its fourth row tells a reader the layout of the binary matrices behind it.
bool PutClassMatrix(Mat4File& file, const Mat4Class& fileClass, Mat4Layout bstruct) {
  mat4::TextRows rows = {fileClass.className, fileClass.version, fileClass.description};
  if (file.format == Mat4Format::binary) rows.emplace_back(bstruct == Mat4Layout::binTrans ? "binTrans" : "binNormal");
  return mat4PutMatrixPlain(file, {"Aclass", static_cast<std::int32_t>(rows.size()), 0, rows}) == mat4::ok;
}

}  // namespace

int mat4PutOpen(const std::string& fileName, Mat4Format format, Mat4Layout bstruct, const Mat4Class& fileClass,
                Mat4File& file) {
  // The assignment closes a stream that `file` still held, and drops its growing matrix.
  file = {.fileName = fileName, .format = format};
  file.fp.reset(file.isFile() ? std::fopen(fileName.c_str(), "wb") : stdout);
  if (!file.fp) {
    return mat4::Fail(mat4::failed, "Error opening file \"%.400s\": %.400s\n", fileName.c_str(), std::strerror(errno));
  }

  const bool begun = format == Mat4Format::binary || std::fputs("#1\n", file.fp.get()) != EOF;
  if (!begun || (!fileClass.className.empty() && !PutClassMatrix(file, fileClass, bstruct))) {
    // Reported before the reset below, as closing the stream may change errno.
    mat4::Fail(mat4::failed, "Error writing class description of class \"%.400s\" to\nfile \"%.400s\":\n%.400s\n",
               fileClass.className.c_str(), file.shownName(), std::strerror(errno));
    file = {};
    return mat4::failed;
  }
  // Set only after the class matrix, which thus goes out as binNormal whatever layout was asked
  // for.
  file.bstruct = bstruct;
  return mat4::ok;
}

int mat4PutMatrix(Mat4File& file, const Mat4Matrix& matrix, const Mat4Comments& comments, char fill) {
  if (!file.fp) return mat4::FailNotOpen();
  if (matrix.type() == Mat4Type::voidMatrix) {
    return FailMatrix(file, matrix, "The datatype of the matrix is not specified (matrix.type = voidMatrix).");
  }
  if (!StorageFitsDimensions(matrix)) return FailMatrix(file, matrix, "The data do not fit the dimensions.");

  // Comments reach only the text form, layout and fill only the binary one.
  const bool written = file.format == Mat4Format::text
                           ? mat4::PutTextMatrix(file.fp.get(), matrix, comments)
                           : mat4::PutBinaryMatrix(file.fp.get(), matrix, file.bstruct, fill);
  return written ? mat4::ok : FailMatrix(file, matrix, std::strerror(errno));
}

int mat4PutClose(Mat4File& file) {
  file.growing.reset();
  // release() takes the stream out before it is closed, so the destructor cannot close it again,
  // and the file counts as not open even if closing fails.
  if (!file.fp || Mat4File::Release()(file.fp.release()) == 0) return mat4::ok;
  return mat4::Fail(mat4::failed, "Error closing file \"%.400s\": %.400s\n", file.shownName(), std::strerror(errno));
}

int mat4WriteMatrixFile(const std::string& fileName, Mat4Format format, const Mat4Matrix& matrix) {
  Mat4File file;
  if (mat4PutOpen(fileName, format, Mat4Layout::binNormal, {}, file) != mat4::ok) return mat4::failed;
  // An early return leaves the closing to the destructor of `file`.
  if (mat4PutMatrixPlain(file, matrix) != mat4::ok) return mat4::failed;
  return mat4PutClose(file);
}

}  // namespace corvath
