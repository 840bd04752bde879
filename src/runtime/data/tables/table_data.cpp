/*
 * Reads the numbers of a table file, whose header is already known, into the table type for its
 * format. Most readers first compare the declared format with the one they expect, then append
 * numbers from the stream to flat vectors, with counts kept beside them where curves or parts vary
 * in length. Counts from the file are checked against the range of int before they are converted
 * or used. A reader that fails returns nothing, so a partly filled table does not get out.
 */
#include "runtime/data/tables/table_data.hpp"

#include <cmath>
#include <limits>

#include "platform/c_locale.hpp"
#include "runtime/core/line_io.hpp"
#include "runtime/core/messages.hpp"
#include "runtime/core/text.hpp"
#include "runtime/data/tables/table_files.hpp"

namespace qel {
namespace {

// The result does not say why a read failed, so a loop that runs until there is no number treats
// the end of the file and unreadable text alike.
std::optional<double> ReadNumber(std::FILE* stream) {
  double number = 0;
  return ReadRealsAndInts(stream, std::span(&number, 1), {}) ? std::optional(number) : std::nullopt;
}

bool ReadPair(std::FILE* stream, std::vector<double>& x, std::vector<double>& values) {
  // Read into a local first, so that half a pair adds nothing and x and values keep the same
  // length.
  double pair[2];
  if (!ReadRealsAndInts(stream, pair, {})) return false;
  x.push_back(pair[0]);
  values.push_back(pair[1]);
  return true;
}

// Each of these checks prints its message if it fails.

bool Require(bool condition, const char* complaint, const TableFile& file) {
  if (!condition) MessageFprintf(stderr, complaint, file.name.c_str());
  return condition;
}

bool RequireIntact(bool condition, const TableFile& file) {
  return Require(condition, "Cannot read file '%s'.\n", file);
}

bool RequireContent(const TableFile& file, TableFormat format) {
  // The format is checked only if the file is not empty, so a failure gives one complaint.
  return Require(!file.isEmpty, "\nFile '%s' is empty?\n", file) &&
         CheckTableFormat(file.name, format, file.header.format);
}

// Reads how many curves or points follow, when the table has `held` of them already.
std::optional<int> ReadCount(const TableFile& file, std::size_t held, auto reportNotPositive) {
  // A failed read becomes NaN, so one check covers it together with a NaN in the file.
  const double count = ReadNumber(file.stream).value_or(NAN);
  if (!RequireIntact(!std::isnan(count), file)) return std::nullopt;
  // Tested before truncation: 0.5 is refused, while 2.7 passes and counts as 2.
  if (count < 1) {
    reportNotPositive();
    ReportFaultyFile(file.name);
    return std::nullopt;
  }
  // The sum is formed in double and covers what the table holds already, so neither the conversion
  // below nor the total leaves the range of int.
  if (!CheckNumberCount(static_cast<double>(held) + std::trunc(count), file.name)) return std::nullopt;
  return static_cast<int>(count);
}

// Appends to a T1D or T3D table the curve whose y has just been read.
bool ReadCurve(const TableFile& file, double y, auto& table, auto reportNoPoints) {
  const auto points = ReadCount(file, table.x.size(), reportNoPoints);
  if (!points) return false;
  for (int point = 0; point < *points; ++point) {
    if (!RequireIntact(ReadPair(file.stream, table.x, table.values), file)) return false;
  }
  // Added only after the points, because the message about a bad count takes y.size() + 1 as the
  // number of the current slice.
  table.y.push_back(y);
  table.pointsPerCurve.push_back(*points);
  return true;
}

// Appends the part whose z has just been read.
bool ReadPart(const TableFile& file, double z, TableT3d& table) {
  // The part's z is appended at the end of this function, so the size plus one is its number,
  // counted from 1.
  const std::size_t part = table.z.size() + 1;
  const auto curves = ReadCount(file, table.y.size(), [&] {
    MessageFprintf(stderr, "The number of slices for T1D part %zu is negative.\n", part);
  });
  if (!curves) return false;

  for (int curve = 0; curve < *curves; ++curve) {
    // The sizes are looked up when the message is printed. The slice is counted over all parts: if
    // part 1 has 3 curves, the second curve of part 2 is slice 5.
    const auto reportNoPoints = [&] {
      MessageFprintf(stderr, "The number of points for slice %zu (slice %d in T1D part %zu) is negative.\n",
                     table.y.size() + 1, curve + 1, part);
    };
    const auto y = ReadNumber(file.stream);
    // Once a part has announced its curves, a missing y is an error, whereas a missing z simply
    // ends the table.
    if (!y) return RequireIntact(false, file);
    if (!ReadCurve(file, *y, table, reportNoPoints)) return false;
  }
  table.z.push_back(z);
  table.curvesPerPart.push_back(*curves);
  return true;
}

// Any format passes that has the requested number of axes.
std::optional<int> GridAxisCount(const TableFile& file, int requested) {
  const bool isDeclared = file.header.format != TableFormat::unknown;
  const int declared = isDeclared ? TableFormatAxisCount(file.header.format) : 0;
  // A request of zero or less leaves the number of axes to the file, which then has to declare it.
  if (requested <= 0) {
    const bool isKnown = Require(declared > 0, "Unable to detect the dimension of the table in file '%s'.\n", file);
    return isKnown ? std::optional(declared) : std::nullopt;
  }
  if (!isDeclared || declared == requested) return requested;
  MessageFprintf(stderr, "Table dimension does not correspond to input value (%d and %d).\n", declared, requested);
  ReportFaultyFile(file.name);
  return std::nullopt;
}

struct GridShape {
  std::vector<int> sizes;
  int valueCount = 1;
};

std::optional<GridShape> ReadGridShape(const TableFile& file, int axisCount) {
  std::vector<double> sizes;
  if (!RequireIntact(ReadTableNumbers(file.stream, axisCount, sizes), file)) return std::nullopt;

  GridShape shape;
  for (const double size : sizes) {
    // A fractional size is refused here, not truncated as in ReadCount. NaN fails as well, since
    // it equals nothing, and an infinite size is left to the check of the product.
    if (!RequireIntact(size == std::trunc(size), file)) return std::nullopt;
    if (size < 1) {
      MessageFprintf(stderr, "The number of points for axis %zu is negative.\n", shape.sizes.size() + 1);
      ReportFaultyFile(file.name);
      return std::nullopt;
    }
    // The product is a double, so 50000 x 50000 = 2.5e9 is caught before the int product below
    // could overflow. Both factors are at least 1, so the size itself fits as well.
    if (!CheckNumberCount(shape.valueCount * size, file.name)) return std::nullopt;
    shape.sizes.push_back(static_cast<int>(size));
    shape.valueCount *= shape.sizes.back();
  }
  return shape;
}

void ReportGridRead(const TableFile& file, const std::vector<int>& sizes) {
  std::string text;
  for (const int size : sizes) text += platform::Format(text.empty() ? "%d" : " x %d", size);
  MessageFprintf(stdout, "\nNumber of points read from file %s : %s\n", file.name.c_str(), text.c_str());
}

// The numbers up to the first word that starts with none.
std::vector<double> ParseRow(std::string line, std::string_view separators) {
  for (const char separator : separators) ReplaceChar(line, separator, ' ');
  std::vector<double> row;
  for (const std::string_view word : SplitWords(line)) {
    const auto number = platform::ScanDouble(word);
    // With ";" as separator, "1;2;total 3" gives 1 and 2. A line that starts with text gives an
    // empty row, which ReadXyData skips.
    if (!number) break;
    row.push_back(number->value);
  }
  return row;
}

}  // namespace

bool CheckNumberCount(double count, const std::string& name) {
  constexpr int limit = std::numeric_limits<int>::max();
  // Written so that NaN fails the comparison and is refused.
  if (count <= limit) return true;
  MessageFprintf(stderr, "The total number of points (more than %d) in '%s' will reach machine limits.\n", limit,
                 name.c_str());
  return false;
}

bool ReadTableNumbers(std::FILE* stream, int count, std::vector<double>& numbers) {
  for (; count > 0; --count) {
    const auto number = ReadNumber(stream);
    if (!number) return false;
    // Appended one by one, so after a failure the vector still holds what was read before it.
    numbers.push_back(*number);
  }
  return true;
}

std::optional<Table0d> ReadListData(const TableFile& file) {
  Table0d table;
  while (const auto line = ReadNextLine(file.stream)) {
    const auto number = platform::ScanDouble(*line);
    // The first line that does not start with a number ends the list. An empty list is a result,
    // not a failure.
    if (!number) break;
    table.values.push_back(number->value);
  }
  return table;
}

std::optional<TableNd> ReadPairData(const TableFile& file) {
  // Zero stands for a header that gives no column count, which is then not checked.
  const int columns = file.header.columns.value_or(0);
  if (!RequireContent(file, TableFormat::grid1d) ||
      !Require(columns <= 0 || columns == 2, "\nFile '%s' contains more than 2 columns.\n", file)) {
    return std::nullopt;
  }

  TableNd table;
  // This refers to an element of table.axes, so no further axis may be added while it is in use.
  std::vector<double>& x = table.axes.emplace_back();
  while (ReadPair(file.stream, x, table.values)) continue;
  if (!Require(!x.empty(), "\nFile '%s' has no data.\n", file)) return std::nullopt;
  MessageFprintf(stdout, "\nNumber of x-y pairs read from file %s : %zu\n\n", file.name.c_str(), x.size());
  return table;
}

std::optional<TableNd> ReadGridData(const TableFile& file, int requestedAxisCount) {
  const auto axisCount = GridAxisCount(file, requestedAxisCount);
  if (!axisCount) return std::nullopt;
  // A one-dimensional table has its x and value side by side and no sizes in front, so it needs
  // the other reader.
  if (*axisCount == 1) return ReadPairData(file);
  const auto shape = ReadGridShape(file, *axisCount);
  if (!shape) return std::nullopt;

  TableNd table;
  // The axes follow the sizes one after another, and the values come last: sizes 2 and 3 are
  // followed by 2 + 3 axis points and then 6 values.
  for (const int size : shape->sizes) {
    const bool hasPoints = ReadTableNumbers(file.stream, size, table.axes.emplace_back());
    if (!Require(hasPoints, "Cannot read x values from file '%s'.\n", file)) return std::nullopt;
  }
  const bool hasValues = ReadTableNumbers(file.stream, shape->valueCount, table.values);
  if (!Require(hasValues, "Cannot read u values from file '%s'.\n", file)) return std::nullopt;
  ReportGridRead(file, shape->sizes);
  return table;
}

std::optional<TableT1d> ReadT1dData(const TableFile& file) {
  if (!RequireContent(file, TableFormat::t1d)) return std::nullopt;
  TableT1d table;
  const auto reportNoPoints = [&] {
    MessageFprintf(stderr, "The number of points for slice %zu is negative.\n", table.y.size() + 1);
  };
  // The table ends where no further y can be read. After a y, a missing count or point is an
  // error.
  while (const auto y = ReadNumber(file.stream)) {
    if (!ReadCurve(file, *y, table, reportNoPoints)) return std::nullopt;
  }
  return table;
}

std::optional<TableT3d> ReadT3dData(const TableFile& file) {
  if (!RequireContent(file, TableFormat::t3d)) return std::nullopt;
  TableT3d table;
  while (const auto z = ReadNumber(file.stream)) {
    if (!ReadPart(file, *z, table)) return std::nullopt;
  }
  MessageFprintf(stdout, "\nNumber of points read from file %s :\n", file.name.c_str());
  MessageFprintf(stdout, "%5zu x points\n%5zu y points\n%5zu z points\n\n", table.x.size(), table.y.size(),
                 table.z.size());
  return table;
}

std::optional<TableXy> ReadXyData(const TableFile& file, std::string_view separators) {
  if (!CheckTableFormat(file.name, TableFormat::xy, file.header.format)) return std::nullopt;
  std::vector<std::vector<double>> rows;
  while (auto line = ReadNextLine(file.stream)) {
    std::vector<double> row = ParseRow(std::move(*line), separators);
    if (row.empty()) continue;
    // The first row that has numbers sets the width for the rest.
    if (!RequireIntact(rows.empty() || row.size() == rows.front().size(), file)) return std::nullopt;
    rows.push_back(std::move(row));
  }

  TableXy table{.rows = rows.size(), .columns = rows.empty() ? 0 : rows.front().size()};
  for (std::size_t column = 0; column < table.columns; ++column) {
    // The values are stored column after column: the rows 1 2 and 3 4 become 1, 3, 2, 4.
    for (const auto& row : rows) table.values.push_back(row[column]);
  }
  MessageFprintf(stdout, "Read %zu rows and %zu columns from file %s.\n", table.rows, table.columns, file.name.c_str());
  return table;
}

}  // namespace qel
