// One view of a matrix's elements for all kinds of storage, so that each form needs one reader and one writer.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "corvath/support/matfile/matrix.hpp"
#include "corvath/support/text/convert.hpp"

namespace corvath::mat4 {

using TextRows = std::vector<std::string>;

template <class Storage>
concept NumericBlock = std::is_arithmetic_v<typename Storage::value_type>;

template <class Storage>
concept NumericRows = std::floating_point<typename Storage::value_type::value_type>;

template <class Storage>
concept Numeric = NumericBlock<Storage> || NumericRows<Storage>;

struct Shape {
  std::size_t nrow;
  std::size_t ncol;

  std::size_t count() const { return nrow * ncol; }
};

// The dimensions must not be negative.
inline Shape ShapeOf(const Mat4Matrix& matrix) {
  return {static_cast<std::size_t>(matrix.nrow), static_cast<std::size_t>(matrix.ncol)};
}

template <class Storage>
auto& Element(Storage& storage, Shape shape, std::size_t i, std::size_t j) {
  if constexpr (NumericBlock<Storage>) {
    return storage[i + j * shape.nrow];
  } else {
    return storage[i][j];
  }
}

template <class Storage>
using ElementOf = std::remove_cvref_t<decltype(Element(std::declval<Storage&>(), {}, 0, 0))>;

template <class Storage, class Number>
concept NumbersOf = Numeric<Storage> && std::same_as<ElementOf<Storage>, Number>;

// Calls visit(i, j) for every element in the layout's order. An empty matrix costs nothing, however long its other
// side.
void ForEachElement(Shape shape, Mat4Layout layout, std::invocable<std::size_t, std::size_t> auto visit) {
  if (shape.count() == 0) return;
  const bool byRows = layout == Mat4Layout::binTrans;
  const auto [outerCount, innerCount] = byRows ? shape : Shape{shape.ncol, shape.nrow};
  for (std::size_t outer = 0; outer < outerCount; ++outer) {
    for (std::size_t inner = 0; inner < innerCount; ++inner) byRows ? visit(outer, inner) : visit(inner, outer);
  }
}

template <class To, class From>
To Convert(From value) {
  if constexpr (std::integral<To> && std::floating_point<From>) {
    return static_cast<To>(TruncateToInteger(value));
  } else {
    return static_cast<To>(value);
  }
}

// Makes the storage of a matrix from its values in the layout's order.
template <class Storage, class Value>
Storage Arrange(std::vector<Value> values, Shape shape, Mat4Layout layout) {
  if constexpr (std::same_as<Storage, std::vector<Value>>) {
    if (layout == Mat4Layout::binNormal) return values;
  }
  Storage storage(NumericBlock<Storage> ? shape.count() : shape.nrow);
  if constexpr (!NumericBlock<Storage>) {
    for (auto& row : storage) row.resize(shape.ncol);
  }
  auto value = values.begin();
  ForEachElement(shape, layout, [&](std::size_t i, std::size_t j) {
    Element(storage, shape, i, j) = Convert<ElementOf<Storage>>(*value++);
  });
  return storage;
}

inline std::int32_t LongestRow(std::span<const std::string> rows) {
  return rows.empty() ? 0 : static_cast<std::int32_t>(std::ranges::max_element(rows, {}, &std::string::size)->size());
}

}  // namespace corvath::mat4
