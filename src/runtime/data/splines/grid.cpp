/*
 * Turns positions on a grid of several axes into places in one flat array, and collects the values
 * at the corners of a cell. GatherCorners derives strides from sizes and GatherCornersPermuted
 * reorders them; both go through GatherCornerValues to GatherCornerOffsets, and FillCornerOffsets
 * does the numbering. No state is kept between calls. The result spans belong to the caller and
 * must hold 2^n items for n axes.
 */
#include "runtime/data/splines/grid.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <numeric>

#include "runtime/data/splines/abscissae.hpp"

namespace qel {
namespace {

// Doubles the filled part once per stride: the new half is the old one moved up a node along that
// axis, which sets bit k of the corner number. With lowest 4 and strides 1 and 3 the list grows
// from 4 to 4, 5 and then to 4, 5, 7, 8.
void FillCornerOffsets(std::span<const std::size_t> strides, std::size_t lowest, std::span<std::size_t> offsets) {
  offsets[0] = lowest;
  std::size_t filled = 1;
  for (const std::size_t stride : strides) {
    for (std::size_t corner = 0; corner < filled; ++corner) offsets[filled + corner] = offsets[corner] + stride;
    filled *= 2;
  }
}

}  // namespace

std::size_t FlatIndexNd(std::span<const int> indices, std::span<const int> sizes) {
  std::size_t flat = 0;
  // Horner's scheme from the last axis down: indices 1, 2 in sizes 3, 4 give 2 and then 2 * 3 + 1
  // = 7.
  for (std::size_t k = indices.size(); k-- > 0;) flat = flat * sizes[k] + indices[k];
  return flat;
}

std::vector<double> CopyReversingAxes(const GridView& grid) {
  std::vector<double> values(grid.values.begin(), grid.values.end());
  std::size_t stride = 1;
  for (const std::vector<double>& axis : grid.axes) {
    if (IsDecreasing(axis)) {
      ForEachLine(values.size(), axis.size(), stride, [&](std::size_t start) {
        for (std::size_t low = 0, high = axis.size() - 1; low < high; ++low, --high) {
          std::swap(values[start + low * stride], values[start + high * stride]);
        }
      });
    }
    // The stride also grows past axes that were left alone, because later axes step over them.
    stride *= axis.size();
  }
  return values;
}

// The values are compared exactly, without a tolerance.
bool CheckCyclicAxis(std::span<const double> values, std::size_t size, std::size_t stride) {
  bool closed = true;
  ForEachLine(values.size(), size, stride,
              [&](std::size_t start) { closed &= values[start] == values[start + (size - 1) * stride]; });
  return closed;
}

std::vector<std::size_t> CornerOffsets(std::span<const std::size_t> strides) {
  std::vector<std::size_t> offsets(std::size_t{1} << strides.size());
  FillCornerOffsets(strides, 0, offsets);
  return offsets;
}

void GatherCornerOffsets(std::span<const std::size_t> strides, std::span<const int> indices,
                         std::span<const double> values, std::span<double> corners, std::span<std::size_t> offsets) {
  // The strides set the number of terms, so the indices may be a longer array, as they are from
  // GatherCornersPermuted.
  FillCornerOffsets(strides, std::inner_product(strides.begin(), strides.end(), indices.begin(), std::size_t{0}),
                    offsets);
  for (std::size_t corner = 0; corner < std::size_t{1} << strides.size(); ++corner) {
    corners[corner] = values[offsets[corner]];
  }
}

void GatherCornerValues(std::span<const std::size_t> strides, std::span<const int> indices,
                        std::span<const double> values, std::span<double> corners) {
  // Room for the 256 corners of maxGridAxes axes; more strides than that would overrun it.
  std::array<std::size_t, 1 << maxGridAxes> offsets;
  GatherCornerOffsets(strides, indices, values, corners, offsets);
}

// With the order 1, 0, corner 1 is the upper side along axis 1 and corner 2 that along axis 0.
void GatherCornersPermuted(std::span<const int> order, std::span<const std::size_t> strides,
                           std::span<const int> indices, std::span<const double> values, std::span<double> corners) {
  std::array<std::size_t, maxGridAxes> orderedStrides{};
  std::array<int, maxGridAxes> orderedIndices{};
  for (std::size_t k = 0; k < order.size(); ++k) {
    orderedStrides[k] = strides[order[k]];
    orderedIndices[k] = indices[order[k]];
  }
  GatherCornerValues(std::span(orderedStrides).first(order.size()), orderedIndices, values, corners);
}

void GatherCorners(std::span<const int> sizes, std::span<const int> indices, std::span<const double> values,
                   std::span<double> corners) {
  std::array<std::size_t, maxGridAxes> strides{};
  // Sizes 3, 4, 5 give the strides 1, 3, 12.
  std::exclusive_scan(sizes.begin(), sizes.end(), strides.begin(), std::size_t{1}, std::multiplies());
  GatherCornerValues(std::span(strides).first(sizes.size()), indices, values, corners);
}

}  // namespace qel
