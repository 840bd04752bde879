// The header of a table file: the lines at its start that begin with '#'. These have a meaning; others are comments.
//
//   # Table format: 2D
//   # 2 columns
//   # table_unit = Nm
//   # axis1_unit = rev/min
//   # axis1_token = W
#pragma once

#include <cstdio>
#include <optional>
#include <string_view>

#include "runtime/data/tables/table_format.hpp"
#include "runtime/data/tables/tables.hpp"

namespace qel {

struct TableHeader {
  TableFormat format = TableFormat::unknown;
  std::optional<int> rows;
  std::optional<int> columns;
  TableLabels labels;
};

// Leaves the stream at the first character of the data, if there is any. A faulty header gives a message and nothing.
std::optional<TableHeader> ReadTableHeader(std::FILE* stream);

struct Assignment {
  std::string_view key;
  std::string_view value;
};

// "key = value", each of them one word. Whatever follows the value is a comment.
std::optional<Assignment> ParseAssignment(std::string_view line);

}  // namespace qel
