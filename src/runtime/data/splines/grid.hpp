// Values on a rectangular grid, stored with the first axis varying fastest.
//
// The corners of a cell are numbered so that bit k is set on the upper side along axis k.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace qel {

inline constexpr std::size_t maxGridAxes = 8;

// A caller's table. Each axis is strictly increasing or strictly decreasing.
struct GridView {
  std::span<const std::vector<double>> axes;
  std::span<const double> values;
};

std::size_t FlatIndexNd(std::span<const int> indices, std::span<const int> sizes);

// The values in the order in which every axis increases.
std::vector<double> CopyReversingAxes(const GridView& grid);

// Calls visit(position) for the first node of every line along an axis of that size and stride.
void ForEachLine(std::size_t nodeCount, std::size_t size, std::size_t stride, auto visit) {
  for (std::size_t block = 0; block < nodeCount; block += size * stride) {
    for (std::size_t start = block; start < block + stride; ++start) visit(start);
  }
}

// Whether every line along the axis ends in the value that it starts with.
bool CheckCyclicAxis(std::span<const double> values, std::size_t size, std::size_t stride);

// How far each corner of a cell lies from its lowest.
std::vector<std::size_t> CornerOffsets(std::span<const std::size_t> strides);

// These give the values at the 2^n corners of the cell whose lowest corner has the n indices.
void GatherCornerValues(std::span<const std::size_t> strides, std::span<const int> indices,
                        std::span<const double> values, std::span<double> corners);
// Also their positions among the values.
void GatherCornerOffsets(std::span<const std::size_t> strides, std::span<const int> indices,
                         std::span<const double> values, std::span<double> corners, std::span<std::size_t> offsets);
// With bit k of a corner's number standing for the axis order[k].
void GatherCornersPermuted(std::span<const int> order, std::span<const std::size_t> strides,
                           std::span<const int> indices, std::span<const double> values, std::span<double> corners);
void GatherCorners(std::span<const int> sizes, std::span<const int> indices, std::span<const double> values,
                   std::span<double> corners);

}  // namespace qel
