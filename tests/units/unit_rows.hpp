// The tables of the tests that hold a row for each delivered unit. Both ways round, so that a unit added without its
// row, or a row left behind by a unit that is gone, fails and is named.
#pragma once

#include <gmock/gmock.h>

#include <ranges>
#include <string>
#include <string_view>
#include <vector>

#include "host/unit.hpp"

namespace test {

// Each row names its unit in its member `name`; a printer of the rows lets a failure list them by their units.
void ExpectARowForEachDeliveredUnit(const auto& rows, std::string_view table) {
  using Row = std::ranges::range_value_t<decltype(rows)>;
  const std::vector<std::string> delivered = host::DeliveredUnits();
  for (const std::string& name : delivered) {
    EXPECT_THAT(rows, testing::Contains(testing::Field(&Row::name, name))) << name << " has no row in " << table;
  }
  for (const Row& row : rows) EXPECT_THAT(delivered, testing::Contains(row.name)) << row.name << " is not delivered";
}

}  // namespace test
