// The data that follows the header in each format of table file. Numbers are in free layout unless a format speaks of
// lines. A count in a file is only a claim: memory is taken as the numbers arrive. Faulty data gives a message and
// nothing.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/tables/table_header.hpp"
#include "runtime/data/tables/tables.hpp"

namespace qel {

// Whether 32-bit integers can index that many numbers of the named file; if not, says so. The count is a real so that
// no sum or product of announced sizes overflows on the way here.
bool CheckNumberCount(double count, const std::string& name);

// Appends that many numbers; false if they are not all there.
bool ReadTableNumbers(std::FILE* stream, int count, std::vector<double>& numbers);

// A file whose header has been read.
struct TableFile {
  const std::string& name;
  std::FILE* stream;
  const TableHeader& header;
  bool isEmpty;  // it has not a single character
};

// 0D: one value on each line, up to the first line that starts with no number.
std::optional<Table0d> ReadListData(const TableFile& file);

// 1D: pairs "x value", up to the first word that is no number.
std::optional<TableNd> ReadPairData(const TableFile& file);

// 2D to 8D: the size of each axis, the points of each axis, the values. A grid of one axis is written as pairs.
std::optional<TableNd> ReadGridData(const TableFile& file, int requestedAxisCount);

// T1D: for each curve "y count" and that many pairs "x value".
std::optional<TableT1d> ReadT1dData(const TableFile& file);

// T3D: for each part "z count" and that many curves as in T1D.
std::optional<TableT3d> ReadT3dData(const TableFile& file);

// XY: one row on each line that starts with a number.
std::optional<TableXy> ReadXyData(const TableFile& file, std::string_view separators);

}  // namespace qel
