#include "runtime/data/tables/table_readers.hpp"

#include <algorithm>
#include <vector>

#include "platform/c_locale.hpp"
#include "runtime/data/tables/table_data.hpp"
#include "runtime/data/tables/table_files.hpp"
#include "runtime/data/units/unit_conversion.hpp"

namespace qel {
namespace {

// Numbers of a table that share one unit.
struct Quantity {
  std::span<double> numbers;
  std::size_t unitSlot;
  std::string label;  // for messages
};

std::vector<Quantity> Quantities(Table0d& table) { return {{table.values, 0, ""}}; }

std::vector<Quantity> Quantities(TableNd& table) {
  std::vector<Quantity> quantities;
  for (std::size_t axis = 1; axis <= table.axes.size(); ++axis) {
    const std::string label = table.axes.size() == 1 ? "axis" : platform::Format("axis %zu", axis);
    quantities.push_back({table.axes[axis - 1], axis, label});
  }
  quantities.push_back({table.values, 0, "table"});
  return quantities;
}

std::vector<Quantity> Quantities(TableT1d& table) {
  return {{table.x, 1, "X axis"}, {table.y, 2, "Y axis"}, {table.values, 0, "table"}};
}

std::vector<Quantity> Quantities(TableT3d& table) {
  return {{table.x, 1, "X axis"}, {table.y, 2, "Y axis"}, {table.z, 3, "Z axis"}, {table.values, 0, "table"}};
}

std::vector<Quantity> Quantities(TableXy& table) {
  std::vector<Quantity> quantities;
  quantities.reserve(table.columns);
  for (std::size_t column = 0; column < table.columns; ++column) {
    quantities.push_back({std::span(table.values).subspan(column * table.rows, table.rows), column,
                          platform::Format("column %zu", column + 1)});
  }
  return quantities;
}

bool Convert(GlobalSystem& system, const std::vector<Quantity>& quantities, const TextSlots& from, RequestedUnits to) {
  return std::ranges::none_of(quantities, [&](const Quantity& quantity) {
    const std::size_t slot = quantity.unitSlot;
    return slot < to.size() && ConvertTableValues(system, from[slot], to[slot], quantity.numbers, quantity.label) ==
                                   ValueConversion::failed;
  });
}

// Reads the header, has readData read the rest, and labels the result.
template <class Table>
std::optional<Table> ReadTableFile(const std::string& name, std::FILE* stream, auto readData) {
  const bool isEmpty = std::ungetc(std::getc(stream), stream) == EOF;
  const auto header = ReadHeaderOfFile(name, stream);
  if (!header) return std::nullopt;
  std::optional<Table> table = readData(TableFile{name, stream, *header, isEmpty});
  if (table) table->labels = header->labels;
  return table;
}

// The cache holds a table as it was read, so that every reading converts it alike. Even a copy in memory bears the
// name of its file, which a failed conversion names.
template <class Table>
std::optional<Table> ReadTable(GlobalSystem& system, const std::string& name, RequestedUnits units, auto fetch,
                               auto readData, void (&reportMissing)(const std::string&) = ReportMissingTable) {
  auto table = LookUpTable<Table>(
      system, name, [&](TableOrigin origin) { return fetch(system, name, origin); },
      [&](std::FILE* stream) { return ReadTableFile<Table>(name, stream, readData); }, [&] { reportMissing(name); });
  if (table && !Convert(system, Quantities(*table), table->labels.units, units)) {
    ReportFaultyFile(name);
    table.reset();
  }
  return table;
}

}  // namespace

std::optional<Table0d> rtable0du(GlobalSystem& system, const std::string& name, RequestedUnits units) {
  return ReadTable<Table0d>(system, name, units, rtable0d_from_memory, ReadListData);
}

std::optional<TableNd> rtablendu(GlobalSystem& system, const std::string& name, int axisCount, RequestedUnits units) {
  const auto fetch = [&](GlobalSystem&, std::string_view, TableOrigin origin) {
    return rtablend_from_memory(system, name, axisCount, origin);
  };
  const auto readData = [&](const TableFile& file) { return ReadGridData(file, axisCount); };
  return ReadTable<TableNd>(system, name, units, fetch, readData);
}

std::optional<TableNd> rtable1du(GlobalSystem& system, const std::string& name, RequestedUnits units) {
  return ReadTable<TableNd>(system, name, units, rtable1d_from_memory, ReadPairData);
}

std::optional<TableNd> rtable2du(GlobalSystem& system, const std::string& name, RequestedUnits units) {
  return rtablendu(system, name, 2, units);
}

std::optional<TableNd> rtable3du(GlobalSystem& system, const std::string& name, RequestedUnits units) {
  return rtablendu(system, name, 3, units);
}

std::optional<TableT1d> rtablemdu(GlobalSystem& system, const std::string& name, RequestedUnits units) {
  return ReadTable<TableT1d>(system, name, units, rtablemd_from_memory, ReadT1dData);
}

std::optional<TableT3d> rtablem3du(GlobalSystem& system, const std::string& name, RequestedUnits units) {
  return ReadTable<TableT3d>(system, name, units, rtablem3d_from_memory, ReadT3dData);
}

std::optional<TableXy> rtablexyu(GlobalSystem& system, const std::string& name, std::string_view separators,
                                 RequestedUnits units) {
  const auto readData = [&](const TableFile& file) { return ReadXyData(file, separators); };
  return ReadTable<TableXy>(system, name, units, rtablexy_from_memory, readData, ReportMissingTableInLine);
}

}  // namespace qel
