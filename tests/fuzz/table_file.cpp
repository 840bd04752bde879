// A table file, through the reader of every format. What a reader accepts is whole, and the same from the cache.
#include <algorithm>
#include <bit>
#include <numeric>

#include "runtime/data/tables/table_files.hpp"
#include "runtime/data/tables/table_readers.hpp"
#include "tests/fuzz/harness.hpp"
#include "tests/fuzz/runtime.hpp"

namespace qel {
namespace {

// The sum starts from a std::size_t, so the counts are added in that type. Starting from a plain 0
// would add them as int, which can overflow on a file with huge counts.
std::size_t Sum(const std::vector<int>& counts) {
  return std::accumulate(counts.begin(), counts.end(), std::size_t{0});
}

bool IsWhole(const Table0d&) { return true; }
bool IsWhole(const TableXy& table) { return table.values.size() == table.rows * table.columns; }

// The values form a full grid over the axes: axes of 3 and 4 points need 12 values. An empty axis
// makes the product 0, which is refused even when there are no values either.
bool IsWhole(const TableNd& table) {
  std::size_t count = 1;
  for (const auto& axis : table.axes) count *= axis.size();
  return count > 0 && table.values.size() == count;
}

// Counts of {2, 3} need two y, one for each curve, and five x with five values.
bool HasWholeCurves(const auto& table) {
  return table.y.size() == table.pointsPerCurve.size() && table.x.size() == Sum(table.pointsPerCurve) &&
         table.values.size() == table.x.size();
}

bool IsWhole(const TableT1d& table) { return HasWholeCurves(table); }
// One level above the curves: each z has a count of curves, and those counts must add up to the
// number of y.
bool IsWhole(const TableT3d& table) {
  return HasWholeCurves(table) && table.z.size() == table.curvesPerPart.size() &&
         table.y.size() == Sum(table.curvesPerPart);
}

// A NaN equals itself only bit for bit.
bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// A refused file ends the check at once. The sizes are checked before the second read, whose
// values must match bit for bit, so a NaN passes and a zero that changed its sign does not.
void ReadTwice(auto read) {
  const auto table = read();
  if (!table) return;
  fuzz::Require(IsWhole(*table), "a table has as many numbers as its counts say");
  const auto cached = read();
  fuzz::Require(cached && std::ranges::equal(cached->values, table->values, SameBits), "the cache gives the same");
}

void Read(const std::string& path) {
  fuzz::Runtime runtime;
  GlobalSystem& system = runtime.system;
  rtable_multi_line_add_embedded(system, "$QEL/QEL.units", TextLines{"#length[1,0,0,0,0,0,0]", "m"});
  constexpr std::string_view units[] = {"m", "km", "mm is_difference", "m"};

  GetTableFileFormat(system, path);
  GetTableFileTokens(system, path);
  rtablemlv(system, path, CommentLines::skip);
  ReadTwice([&] { return rtable0du(system, path, units); });
  ReadTwice([&] { return rtablendu(system, path, anyAxisCount, units); });
  ReadTwice([&] { return rtable1du(system, path, units); });
  ReadTwice([&] { return rtable3du(system, path, units); });
  ReadTwice([&] { return rtablemdu(system, path, units); });
  ReadTwice([&] { return rtablem3du(system, path, units); });
  ReadTwice([&] { return rtablexyu(system, path, ";", units); });
}

}  // namespace
}  // namespace qel

void fuzz::FuzzOne(std::string_view input) { qel::Read(AsFile(input)); }
