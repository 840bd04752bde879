/*
 * Writes a trajectory file: the signal names and descriptions, the dataInfo table that assigns
 * each signal to a column, and the data matrices. One data matrix may grow row by row while the
 * file is open. trajInit prepares the record, and trajPutOpen writes everything up to the growing
 * matrix, whose rows the caller then adds with mat4PutRrow. trajPutClose ends it and writes the
 * matrices behind it, so both calls need the same `iRowWise`. Without a growing matrix trajPutOpen
 * writes and closes the whole file by itself.
 */
#include "corvath/support/matfile/trajectory.hpp"

#include <algorithm>

#include "corvath/support/text/print.hpp"

namespace corvath {
namespace {

// Written to the file as it stands, so every line of text in it must start with "#". The last line
// gets its line end from the writer.
constexpr std::string_view dataInfoComment = R"(
# Matrix with 4 columns defining the data of the signals:
#
# dataInfo(i,1)=    j: name i data is stored in matrix "data_j".
#                      (1,1)=0, means that name(1) is used as abscissa
#                      for ALL data matrices!
#
# dataInfo(i,2)=    k: name i data is stored in column abs(k) of matrix
#                      data_j with sign(k) used as sign.
#
# dataInfo(i,3)=    0: Linear interpolation of the column data
#              = 1..4: Piecewise convex hermite spline interpolation
#                      of the column data. Curve is differentiable upto
#                      order 1..4. The spline is defined by a polygon.
#                      It touches the polygon in the middle of every segment
#                      and at the beginning and final point. Between such
#                      points the spline is convex. The polygon is also the
#                      convex envelope of the spline.
#
# dataInfo(i,4)=   -1: name i is not defined outside of the defined time range
#              =    0: Keep first/last value outside of time range
#              =    1: Linear interpolation through first/last two points outside
#                      of time range.
#)";

// One for each entry that the comment above describes; change both together.
constexpr int dataInfoColumns = 4;
constexpr int signalNameIndent = 4;

int FailNegative(const char* argument, int value, const char* function) {
  return mat4::Fail(mat4::failed, "Input argument %.400s=%d of function %.400s must be >= 0.\n", argument, value,
                    function);
}

// Closes the file without a word, so that the message of the failure stands.
int Abandon(Mat4File& file) {
  file = {};
  return mat4::failed;
}

// Stops at the first matrix that fails.
bool PutAll(Mat4File& file, std::span<const Mat4Matrix> matrices) {
  return std::ranges::all_of(matrices,
                             [&](const Mat4Matrix& matrix) { return mat4PutMatrixPlain(file, matrix) == mat4::ok; });
}

// The names are written twice: as a matrix of their own and as comments behind the rows of
// dataInfo, where row i shows name i.
bool PutSignals(Mat4File& file, const TrajectoryRecord& traj) {
  Mat4Comments comments = {.comment = dataInfoComment, .commentIndent = signalNameIndent};
  // If the names hold no text rows, dataInfo goes out without comments on its rows.
  if (const auto* names = std::get_if<std::vector<std::string>>(&traj.name.data)) comments.rowComments = *names;
  return mat4PutMatrixPlain(file, traj.name) == mat4::ok && mat4PutMatrixPlain(file, traj.description) == mat4::ok &&
         mat4PutMatrixComment(file, traj.dataInfo, comments) == mat4::ok;
}

// False for a negative index as well as for one behind the last matrix; either way nothing grows.
bool HasRowWiseMatrix(const TrajectoryRecord& traj, int iRowWise) {
  return iRowWise >= 0 && iRowWise < std::ssize(traj.dataMatrices);
}

}  // namespace

// Frees the old contents first, since trajResize refuses a record that still has data matrices.
// After a negative `nData` the record is therefore left freed.
int trajInit(TrajectoryRecord& traj, int nData, Mat4Type dataType) {
  trajFree(traj);
  if (nData < 0) return FailNegative("nData", nData, "trajInit");
  traj.name = {"name", 0, 0, std::vector<std::string>()};
  traj.description = {"description", 0, 0, std::vector<std::string>()};
  traj.dataInfo = {"dataInfo", 0, dataInfoColumns, std::vector<std::int32_t>()};
  return trajResize(traj, nData, dataType);
}

// Adds empty matrices to a record that has none; with 0 it changes nothing.
int trajResize(TrajectoryRecord& traj, int nDataNew, Mat4Type dataType) {
  if (nDataNew < 0) return FailNegative("nDataNew", nDataNew, "trajResize");
  if (nDataNew > 0 && !traj.dataMatrices.empty()) {
    return mat4::Fail(mat4::failed, "traj->nData (=%zu) of function %.400s must be zero.\n", traj.dataMatrices.size(),
                      "trajResize");
  }
  for (int i = 1; i <= nDataNew; ++i) {
    // The names count from 1, as the first column of dataInfo does, so "data_1" is at index 0.
    traj.dataMatrices.push_back({.name = sprintfC("data_%d", i), .data = mat4InitMatrix(dataType).data});
  }
  return mat4::ok;
}

int trajPutOpen(const std::string& fileName, const TrajectoryRecord& traj, int iRowWise, Mat4Format format,
                Mat4File& file) {
  // The sign alone decides the layout. mat4PutRinit accepts only binTrans, so a file with a
  // growing matrix must be opened that way.
  const Mat4Layout layout = iRowWise >= 0 ? Mat4Layout::binTrans : Mat4Layout::binNormal;
  if (mat4PutOpen(fileName, format, layout, {"Atrajectory", "1.1", traj.classText}, file) != mat4::ok) {
    return mat4::failed;
  }
  const bool grows = HasRowWiseMatrix(traj, iRowWise);
  const std::span matrices = traj.dataMatrices;
  // Rows can be added only at the end of the file, so the matrices behind the growing one have to
  // wait for trajPutClose. With index 1 of three, "data_1" is written here, "data_2" grows, and
  // "data_3" follows at the end.
  if (!PutSignals(file, traj) || !PutAll(file, grows ? matrices.first(iRowWise) : matrices)) return Abandon(file);
  if (!grows) return mat4PutClose(file);

  const Mat4Matrix& growing = matrices[iRowWise];
  // Only the name, the column count and the type are used, so these must be set before; values
  // already in this matrix are not written.
  return mat4PutRinit(file, growing.name, growing.ncol, growing.type()) == mat4::ok ? mat4::ok : Abandon(file);
}

int trajPutClose(Mat4File& file, TrajectoryRecord& traj, int iRowWise) {
  // Covers a file that trajPutOpen has already closed, because nothing was to grow.
  if (!file.fp || !HasRowWiseMatrix(traj, iRowWise)) return mat4PutClose(file);
  const std::span matrices = traj.dataMatrices;
  // The growing matrix must be ended first, as its last header and empty line belong before the
  // next matrix.
  if (mat4PutRclose(file) != mat4::ok || !PutAll(file, matrices.subspan(iRowWise + 1))) return Abandon(file);
  // Releases the values up to and including the growing matrix but keeps the names; the matrices
  // behind it stay filled. After a failure above, the record is unchanged.
  for (Mat4Matrix& written : matrices.first(iRowWise + 1)) written = {.name = written.name};
  return mat4PutClose(file);
}

}  // namespace corvath
