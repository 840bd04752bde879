#include "runtime/data/tables/table_format.hpp"

#include <algorithm>

#include "runtime/core/messages.hpp"

namespace qel {
namespace {

struct FormatInfo {
  TableFormat format;
  const char* keyword;
  int axisCount;
};

constexpr FormatInfo unknownFormat = {TableFormat::unknown, "unknown", 1};

constexpr FormatInfo formats[] = {
    {TableFormat::grid1d, "1D", 1},
    {TableFormat::grid2d, "2D", 2},
    {TableFormat::grid3d, "3D", 3},
    {TableFormat::grid4d, "4D", 4},
    {TableFormat::grid5d, "5D", 5},
    {TableFormat::grid6d, "6D", 6},
    {TableFormat::grid7d, "7D", 7},
    {TableFormat::grid8d, "8D", 8},
    {TableFormat::t1d, "T1D", 2},
    {TableFormat::list0d, "0D", 0},
    {TableFormat::t3d, "T3D", 3},
    {TableFormat::xy, "XY", 2},
    {TableFormat::multiLines, "MULTILINES", 1},
};

const FormatInfo& FindFormat(auto matches) {
  const auto* found = std::ranges::find_if(formats, matches);
  return found == std::end(formats) ? unknownFormat : *found;
}

const FormatInfo& InfoOf(TableFormat format) {
  return FindFormat([&](const FormatInfo& info) { return info.format == format; });
}

}  // namespace

TableFormat TableFormatOfKeyword(std::string_view word) {
  return FindFormat([&](const FormatInfo& info) { return word.starts_with(info.keyword); }).format;
}

TableFormat TableFormatOfDimension(int axisCount) {
  return FindFormat([&](const FormatInfo& info) { return IsGridFormat(info.format) && info.axisCount == axisCount; })
      .format;
}

int TableFormatAxisCount(TableFormat format) { return InfoOf(format).axisCount; }

const char* TableFormatName(TableFormat format) { return InfoOf(format).keyword; }

bool CheckTableFormat(const std::string& name, TableFormat expected, TableFormat found) {
  if (found == TableFormat::unknown || found == expected) return true;
  MessageFprintf(stderr, "\nThe file '%s' seems to be a '%s' table whereas '%s' is expected.\n", name.c_str(),
                 TableFormatName(found), TableFormatName(expected));
  return false;
}

}  // namespace qel
