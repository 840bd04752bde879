// The formats of table files, and the keywords by which a file's header names them.
#pragma once

#include <string>
#include <string_view>

namespace qel {

enum class TableFormat {
  missing = -2,  // there is neither a file nor an embedded copy
  unknown = -1,  // the file declares no format, or none of these
  grid1d = 0,
  grid2d,
  grid3d,
  grid4d,
  grid5d,
  grid6d,
  grid7d,
  grid8d,
  t1d,
  xy,
  list0d,
  t3d,
  responseSurface,  // has no keyword: such a file is known by its type line
  multiLines,
};

inline constexpr std::string_view responseSurfaceMark = "Type of RSM:";

constexpr bool IsGridFormat(TableFormat format) {
  return TableFormat::grid1d <= format && format <= TableFormat::grid8d;
}

// The format whose keyword the word starts with.
TableFormat TableFormatOfKeyword(std::string_view word);
// The grid format of that many axes; unknown unless they are 1 to 8.
TableFormat TableFormatOfDimension(int axisCount);
// 1 for a format that has no keyword.
int TableFormatAxisCount(TableFormat format);
// The keyword, or "unknown".
const char* TableFormatName(TableFormat format);

// Whether the named file declares the expected format or none; if not, says so.
bool CheckTableFormat(const std::string& name, TableFormat expected, TableFormat found);

}  // namespace qel
