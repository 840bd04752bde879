// One reader for each format of table. Each takes the cached copy, the file or the embedded copy, whichever it finds
// first, and converts it to the units asked for. A table that cannot be had gives a message and nothing.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "runtime/core/global_system.hpp"
#include "runtime/data/tables/table_registry.hpp"
#include "runtime/data/tables/tables.hpp"

namespace qel {

// In the order of TableLabels::units. Numbers whose unit is empty or missing, here or in the table, stay as they are.
// The labels of the result keep the units in which the table was written.
using RequestedUnits = std::span<const std::string_view>;

std::optional<Table0d> rtable0du(GlobalSystem& system, const std::string& name, RequestedUnits units);

// A grid of the given number of axes, or with anyAxisCount of as many as the table declares.
std::optional<TableNd> rtablendu(GlobalSystem& system, const std::string& name, int axisCount, RequestedUnits units);
std::optional<TableNd> rtable1du(GlobalSystem& system, const std::string& name, RequestedUnits units);
std::optional<TableNd> rtable2du(GlobalSystem& system, const std::string& name, RequestedUnits units);
std::optional<TableNd> rtable3du(GlobalSystem& system, const std::string& name, RequestedUnits units);

// These two succeed with no curve at all for a file that has only a header.
std::optional<TableT1d> rtablemdu(GlobalSystem& system, const std::string& name, RequestedUnits units);
std::optional<TableT3d> rtablem3du(GlobalSystem& system, const std::string& name, RequestedUnits units);

// Any of the separator characters parts the columns, as blanks and tabs do.
std::optional<TableXy> rtablexyu(GlobalSystem& system, const std::string& name, std::string_view separators,
                                 RequestedUnits units);

// Without conversion.
inline auto rtable0d(GlobalSystem& system, const std::string& name) { return rtable0du(system, name, {}); }
inline auto rtable1d(GlobalSystem& system, const std::string& name) { return rtable1du(system, name, {}); }
inline auto rtable2d(GlobalSystem& system, const std::string& name) { return rtable2du(system, name, {}); }
inline auto rtable3d(GlobalSystem& system, const std::string& name) { return rtable3du(system, name, {}); }

}  // namespace qel
