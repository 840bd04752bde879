// Writing matrix files: whole matrices, and one matrix that grows row by row while the file stays readable.
// All operations give mat4::ok, mat4::failed, or mat4::notOpen for a file that is not open.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "corvath/support/matfile/matrix.hpp"

namespace corvath {

// Closes itself, but only mat4PutClose tells whether everything reached the file.
struct Mat4File {
  // Standard output belongs to the host, and is only flushed.
  struct Release {
    int operator()(std::FILE* stream) const { return stream == stdout ? std::fflush(stream) : std::fclose(stream); }
  };

  struct GrowingMatrix {
    std::string rowName;
    Mat4Type rowType;  // realMatrix or doubleMatrix
    std::int32_t rowNcol;
    std::int32_t rowCount = 0;
    long headerPos = 0;  // of the binary header, or of the dimensions in the text declaration
  };

  std::string fileName;  // empty for standard output
  std::unique_ptr<std::FILE, Release> fp;
  Mat4Format format = Mat4Format::text;
  Mat4Layout bstruct = Mat4Layout::binNormal;
  std::optional<GrowingMatrix> growing;

  bool isFile() const { return !fileName.empty(); }
  const char* shownName() const { return isFile() ? fileName.c_str() : "(null)"; }
};

// The rows of the matrix "Aclass" that opens a file. Without a class name there is no such matrix.
struct Mat4Class {
  std::string className;
  std::string version = " ";
  std::string description = " ";
};

// Creates the file; an empty name stands for standard output.
int mat4PutOpen(const std::string& fileName, Mat4Format format, Mat4Layout bstruct, const Mat4Class& fileClass,
                Mat4File& file);

// What the text form shows beside the values.
struct Mat4Comments {
  std::string_view comment;                  // before the declaration; the caller begins its lines with "#"
  std::span<const std::string> rowComments;  // behind the rows of a numeric matrix
  int commentIndent = 0;                     // above 0: row comments follow as "# ..." after one blank less than this
};

// The binary form pads the rows of a charMatrix with `fill` to the length of the longest.
int mat4PutMatrix(Mat4File& file, const Mat4Matrix& matrix, const Mat4Comments& comments, char fill);

inline int mat4PutMatrixComment(Mat4File& file, const Mat4Matrix& matrix, const Mat4Comments& comments) {
  return mat4PutMatrix(file, matrix, comments, ' ');
}
inline int mat4PutMatrixPlain(Mat4File& file, const Mat4Matrix& matrix) { return mat4PutMatrix(file, matrix, {}, ' '); }
inline int mat4PutMatrixPad(Mat4File& file, const Mat4Matrix& matrix, char fill) {
  return mat4PutMatrix(file, matrix, {}, fill);
}

// A file that is not open is left alone.
int mat4PutClose(Mat4File& file);

// A file of one matrix, without class matrix.
int mat4WriteMatrixFile(const std::string& fileName, Mat4Format format, const Mat4Matrix& matrix);

// Starts the growing matrix in a named binTrans file. Nothing but its rows may be written until mat4PutRclose.
int mat4PutRinit(Mat4File& file, const std::string& name, std::int32_t ncol, Mat4Type type);

// Afterwards the file on disk is complete: with this row or, after a failure, without any of it.
int mat4PutRrow(Mat4File& file, std::span<const float> row);

// Ends the growing matrix, if there is one. Further matrices may follow.
int mat4PutRclose(Mat4File& file);

}  // namespace corvath
