// Simulation results as a matrix file of the class "Atrajectory": the signals' names and descriptions, where each
// signal's values lie, and the data matrices, of which one may grow by a row per sample.
// The operations give the codes and leave the messages of the matrix-file library.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "corvath/support/matfile/writer.hpp"

namespace corvath {

// The caller gives the matrices their dimensions and data.
struct TrajectoryRecord {
  std::string classText = " ";  // the third row of the class matrix
  Mat4Matrix name;              // one row per signal, as in the next two
  Mat4Matrix description;
  Mat4Matrix dataInfo;                   // four columns, which the comment in a text file explains
  std::vector<Mat4Matrix> dataMatrices;  // "data_1", "data_2", ...
};

// Names and types the record's matrices. After a failure the record is empty.
int trajInit(TrajectoryRecord& traj, int nData, Mat4Type dataType);

// Makes the data matrices of a record that has none.
int trajResize(TrajectoryRecord& traj, int nDataNew, Mat4Type dataType);

// Writes everything up to the data matrix of index iRowWise, and starts that one as the growing matrix. Without such a
// matrix, and after a failure, the file is closed.
int trajPutOpen(const std::string& fileName, const TrajectoryRecord& traj, int iRowWise, Mat4Format format,
                Mat4File& file);

inline int trajPutRow(Mat4File& file, std::span<const float> row) { return mat4PutRrow(file, row); }

// Ends the growing matrix, writes those behind it and closes the file. The matrices up to the growing one keep their
// names alone. A file that is not open is left alone.
int trajPutClose(Mat4File& file, TrajectoryRecord& traj, int iRowWise);

inline void trajFree(TrajectoryRecord& traj) { traj = {}; }

}  // namespace corvath
