// Tables held in memory under the names of the files that they stand for: those that a model brings along, and those
// already read from disk. The registry knows nothing of files itself, and is emptied at the end of the run.
#pragma once

#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/core/global_system.hpp"
#include "runtime/data/tables/table_format.hpp"
#include "runtime/data/tables/tables.hpp"

namespace qel {

enum class TableOrigin { embedded = 1, cached = 2 };

// A table, or a function that makes it when it is first needed. Models register all their tables at every start of a
// run and mostly read none.
template <class Table>
class LazyTable {
 public:
  LazyTable(Table table) : table_(std::move(table)) {}
  template <std::invocable Make>
  LazyTable(Make make) : make_(std::move(make)) {}

  Table& Get() {
    if (!table_) table_ = make_();
    return *table_;
  }

 private:
  std::optional<Table> table_;
  std::function<Table()> make_;
};

template <class Table>
struct TableRegistryEntry {
  std::string name;
  TableOrigin origin;
  LazyTable<Table> table;
};

// The operations on the tables of one kind.
template <class Table>
struct TableRegistry {
  // A circuit name in the name is expanded, an environment variable is not. A second table of the same name and origin
  // is never found.
  static void Add(GlobalSystem& system, std::string_view name, LazyTable<Table> table, TableOrigin origin);
  static void AddEmbedded(GlobalSystem& system, std::string_view name, LazyTable<Table> table);

  // The registry's own table, valid until the next is added; null if there is none of exactly that name.
  static Table* Find(GlobalSystem& system, std::string_view name, TableOrigin origin);
  // A copy of it.
  static std::optional<Table> Fetch(GlobalSystem& system, std::string_view name, TableOrigin origin);
  static bool IsEmbedded(GlobalSystem& system, std::string_view name);
};

inline constexpr auto& rtable0d_add = TableRegistry<Table0d>::Add;
inline constexpr auto& rtable0d_add_embedded = TableRegistry<Table0d>::AddEmbedded;
inline constexpr auto& rtable0d_find = TableRegistry<Table0d>::Find;
inline constexpr auto& rtable0d_from_memory = TableRegistry<Table0d>::Fetch;
inline constexpr auto& rtable0d_is_embedded = TableRegistry<Table0d>::IsEmbedded;

inline constexpr auto& rtablemd_add = TableRegistry<TableT1d>::Add;
inline constexpr auto& rtablemd_add_embedded = TableRegistry<TableT1d>::AddEmbedded;
inline constexpr auto& rtablemd_find = TableRegistry<TableT1d>::Find;
inline constexpr auto& rtablemd_from_memory = TableRegistry<TableT1d>::Fetch;
inline constexpr auto& rtablemd_is_embedded = TableRegistry<TableT1d>::IsEmbedded;

inline constexpr auto& rtablem3d_add = TableRegistry<TableT3d>::Add;
inline constexpr auto& rtablem3d_add_embedded = TableRegistry<TableT3d>::AddEmbedded;
inline constexpr auto& rtablem3d_find = TableRegistry<TableT3d>::Find;
inline constexpr auto& rtablem3d_from_memory = TableRegistry<TableT3d>::Fetch;
inline constexpr auto& rtablem3d_is_embedded = TableRegistry<TableT3d>::IsEmbedded;

inline constexpr auto& rtablexy_add = TableRegistry<TableXy>::Add;
inline constexpr auto& rtablexy_add_embedded = TableRegistry<TableXy>::AddEmbedded;
inline constexpr auto& rtablexy_find = TableRegistry<TableXy>::Find;
inline constexpr auto& rtablexy_from_memory = TableRegistry<TableXy>::Fetch;
inline constexpr auto& rtablexy_is_embedded = TableRegistry<TableXy>::IsEmbedded;

inline constexpr auto& rtable_multi_line_add = TableRegistry<TextLines>::Add;
inline constexpr auto& rtable_multi_line_add_embedded = TableRegistry<TextLines>::AddEmbedded;
inline constexpr auto& rtable_multi_line_find = TableRegistry<TextLines>::Find;
inline constexpr auto& rtable_multi_line_is_embedded = TableRegistry<TextLines>::IsEmbedded;

// What becomes of the lines that start with '#'.
enum class CommentLines { keep, skip };

TextLines CopyStringList(const TextLines& lines, CommentLines comments);
std::optional<TextLines> rtable_multi_line_from_memory(GlobalSystem& system, std::string_view name,
                                                       CommentLines comments, TableOrigin origin);

// Grids of every number of axes are one kind.

inline constexpr auto& rtablend_add = TableRegistry<TableNd>::Add;
inline constexpr auto& rtablend_add_embedded = TableRegistry<TableNd>::AddEmbedded;
inline constexpr auto& rtablend_find = TableRegistry<TableNd>::Find;

// The same from separate arrays. The units are that of the values and that of the axis.
void rtable1d_add(GlobalSystem& system, std::string_view name, std::vector<double> x, std::vector<double> values,
                  TextSlots units, TableOrigin origin);
void rtable1d_add_embedded(GlobalSystem& system, std::string_view name, std::vector<double> x,
                           std::vector<double> values);
void rtable2d_add_embedded(GlobalSystem& system, std::string_view name, std::vector<double> x, std::vector<double> y,
                           std::vector<double> values);
void rtable3d_add_embedded(GlobalSystem& system, std::string_view name, std::vector<double> x, std::vector<double> y,
                           std::vector<double> z, std::vector<double> values);

// Any count that is not positive asks for a grid of however many axes.
inline constexpr int anyAxisCount = 0;

// A grid with another number of axes is refused with a message.
std::optional<TableNd> rtablend_from_memory(GlobalSystem& system, std::string_view name, int axisCount,
                                            TableOrigin origin);
// The number of axes of the embedded grid, if there is one.
std::optional<int> rtablend_is_embedded(GlobalSystem& system, std::string_view name);

template <int axisCount>
std::optional<TableNd> FetchGrid(GlobalSystem& system, std::string_view name, TableOrigin origin) {
  return rtablend_from_memory(system, name, axisCount, origin);
}

inline constexpr auto& rtable1d_from_memory = FetchGrid<1>;
inline constexpr auto& rtable2d_from_memory = FetchGrid<2>;
inline constexpr auto& rtable3d_from_memory = FetchGrid<3>;

// Axis tokens, which grids and T1D, T3D and XY tables have.

// Replaces the tokens of the table of that format, if there is one.
void rtable_set_tokens(GlobalSystem& system, std::string_view name, TableFormat format, TextSlots tokens,
                       TableOrigin origin);
void rtable_set_tokens_embedded(GlobalSystem& system, std::string_view name, TableFormat format, TextSlots tokens);
std::optional<TextSlots> rtable_get_tokens(GlobalSystem& system, std::string_view name, TableOrigin origin);

}  // namespace qel
