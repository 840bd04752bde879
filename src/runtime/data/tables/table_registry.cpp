#include "runtime/data/tables/table_registry.hpp"

#include <algorithm>
#include <iterator>
#include <vector>

#include "runtime/core/at_end.hpp"
#include "runtime/core/messages.hpp"
#include "runtime/core/paths.hpp"

namespace qel {
namespace {

template <class Table>
std::vector<TableRegistryEntry<Table>>& Entries(GlobalSystem& system) {
  return system.context.Get<std::vector<TableRegistryEntry<Table>>>();
}

TextSlots* FindTokens(GlobalSystem& system, std::string_view name, TableFormat format, TableOrigin origin) {
  const auto tokensOf = [](auto* table) { return table != nullptr ? &table->labels.tokens : nullptr; };
  if (IsGridFormat(format)) return tokensOf(rtablend_find(system, name, origin));
  if (format == TableFormat::xy) return tokensOf(rtablexy_find(system, name, origin));
  if (format == TableFormat::t1d) return tokensOf(rtablemd_find(system, name, origin));
  if (format == TableFormat::t3d) return tokensOf(rtablem3d_find(system, name, origin));
  return nullptr;
}

}  // namespace

template <class Table>
void TableRegistry<Table>::Add(GlobalSystem& system, std::string_view name, LazyTable<Table> table,
                               TableOrigin origin) {
  auto& entries = Entries<Table>(system);
  if (entries.empty()) InstallAtEnd(system, [&entries](int) { entries.clear(); });
  entries.push_back({ExpandCircuitName(system.runFiles, name).value_or(std::string(name)), origin, std::move(table)});
}

template <class Table>
void TableRegistry<Table>::AddEmbedded(GlobalSystem& system, std::string_view name, LazyTable<Table> table) {
  Add(system, name, std::move(table), TableOrigin::embedded);
}

template <class Table>
Table* TableRegistry<Table>::Find(GlobalSystem& system, std::string_view name, TableOrigin origin) {
  for (auto& entry : Entries<Table>(system)) {
    if (entry.origin == origin && entry.name == name) return &entry.table.Get();
  }
  return nullptr;
}

template <class Table>
std::optional<Table> TableRegistry<Table>::Fetch(GlobalSystem& system, std::string_view name, TableOrigin origin) {
  const Table* table = Find(system, name, origin);
  return table != nullptr ? std::optional(*table) : std::nullopt;
}

template <class Table>
bool TableRegistry<Table>::IsEmbedded(GlobalSystem& system, std::string_view name) {
  return Find(system, name, TableOrigin::embedded) != nullptr;
}

template struct TableRegistry<Table0d>;
template struct TableRegistry<TableNd>;
template struct TableRegistry<TableT1d>;
template struct TableRegistry<TableT3d>;
template struct TableRegistry<TableXy>;
template struct TableRegistry<TextLines>;

TextLines CopyStringList(const TextLines& lines, CommentLines comments) {
  TextLines copy;
  std::ranges::copy_if(lines, std::back_inserter(copy), [&](const std::string& line) {
    return comments == CommentLines::keep || !line.starts_with('#');
  });
  return copy;
}

std::optional<TextLines> rtable_multi_line_from_memory(GlobalSystem& system, std::string_view name,
                                                       CommentLines comments, TableOrigin origin) {
  const TextLines* lines = rtable_multi_line_find(system, name, origin);
  return lines != nullptr ? std::optional(CopyStringList(*lines, comments)) : std::nullopt;
}

void rtable1d_add(GlobalSystem& system, std::string_view name, std::vector<double> x, std::vector<double> values,
                  TextSlots units, TableOrigin origin) {
  rtablend_add(system, name, TableNd{{std::move(x)}, std::move(values), {.units = std::move(units)}}, origin);
}

void rtable1d_add_embedded(GlobalSystem& system, std::string_view name, std::vector<double> x,
                           std::vector<double> values) {
  rtable1d_add(system, name, std::move(x), std::move(values), {}, TableOrigin::embedded);
}

void rtable2d_add_embedded(GlobalSystem& system, std::string_view name, std::vector<double> x, std::vector<double> y,
                           std::vector<double> values) {
  rtablend_add_embedded(system, name, TableNd{{std::move(x), std::move(y)}, std::move(values)});
}

void rtable3d_add_embedded(GlobalSystem& system, std::string_view name, std::vector<double> x, std::vector<double> y,
                           std::vector<double> z, std::vector<double> values) {
  rtablend_add_embedded(system, name, TableNd{{std::move(x), std::move(y), std::move(z)}, std::move(values)});
}

std::optional<TableNd> rtablend_from_memory(GlobalSystem& system, std::string_view name, int axisCount,
                                            TableOrigin origin) {
  const TableNd* table = rtablend_find(system, name, origin);
  if (table == nullptr) return std::nullopt;
  if (axisCount <= 0 || std::cmp_equal(axisCount, table->axes.size())) return *table;
  MessageFprintf(stderr, "Table dimension does not correspond to requested value (%d and %zu).\n", axisCount,
                 table->axes.size());
  return std::nullopt;
}

std::optional<int> rtablend_is_embedded(GlobalSystem& system, std::string_view name) {
  const TableNd* table = rtablend_find(system, name, TableOrigin::embedded);
  return table != nullptr ? std::optional(static_cast<int>(table->axes.size())) : std::nullopt;
}

void rtable_set_tokens(GlobalSystem& system, std::string_view name, TableFormat format, TextSlots tokens,
                       TableOrigin origin) {
  if (TextSlots* held = FindTokens(system, name, format, origin)) *held = std::move(tokens);
}

void rtable_set_tokens_embedded(GlobalSystem& system, std::string_view name, TableFormat format, TextSlots tokens) {
  rtable_set_tokens(system, name, format, std::move(tokens), TableOrigin::embedded);
}

std::optional<TextSlots> rtable_get_tokens(GlobalSystem& system, std::string_view name, TableOrigin origin) {
  for (const TableFormat format : {TableFormat::grid1d, TableFormat::xy, TableFormat::t1d, TableFormat::t3d}) {
    if (const TextSlots* tokens = FindTokens(system, name, format, origin)) return *tokens;
  }
  return std::nullopt;
}

}  // namespace qel
