/*
 * Builds the coefficients of each grid cell and evaluates them. NodeDerivatives first fills one
 * array of node data for each set of axes, each mixed derivative being made from arrays of smaller
 * sets. coef_Ncubic then gathers the data at a cell's corners, scales them to a cell of unit width
 * and multiplies them by the Hermite matrix. CellPolynomial reduces such a block one axis at a
 * time and divides derivatives by the width, which takes them back to the units of the axes.
 */
#include "runtime/data/splines/cubic_cells.hpp"

#include <bit>

#include "runtime/data/splines/grid.hpp"
#include "runtime/data/splines/hermite_matrix.hpp"

namespace qel {
namespace {

// At every node, the derivative once along each axis of a set. The empty set stands for the values.
class NodeDerivatives {
 public:
  // Bit i of a set stands for axis i, so three axes need eight arrays, each with one number per
  // node.
  NodeDerivatives(std::span<const CubicAxis> axes, std::span<const double> values, CoefficientMethod method)
      : axes_(axes), arrays_(std::size_t{1} << axes.size(), std::vector<double>(values.size())) {
    arrays_[0].assign(values.begin(), values.end());
    // Counting upwards is required: a set is derived from sets with one axis less, whose numbers
    // are smaller and whose arrays are therefore complete.
    for (AxisSet set = 1; set < arrays_.size(); ++set) {
      if (std::has_single_bit(set)) {
        AxisFirstDerivatives(set, method);
      } else {
        MixedDerivatives(set);
      }
    }
  }

  double operator()(AxisSet set, std::size_t node) const { return arrays_[set][node]; }

 private:
  // Only for a set of exactly one axis, whose bit position is the axis number.
  const CubicAxis& Axis(AxisSet single) const { return axes_[std::countr_zero(single)]; }

  // Calls visit(line, start) for every line along one axis of the set, to differentiate the rest of the set along it.
  void ForEachLineOf(AxisSet set, AxisSet along, CubicEnd lower, CubicEnd upper, auto visit) {
    const CubicAxis& axis = Axis(along);
    // The source lacks just the axis that the line runs along, so its derivative along the line is
    // the target.
    const std::span<const double> source = arrays_[set ^ along];
    const std::span<double> target = arrays_[set];
    ForEachLine(source.size(), axis.points.size(), axis.stride, [&](std::size_t start) {
      visit(GridLine{axis.points, source.subspan(start), target.subspan(start), axis.stride, lower, upper}, start);
    });
  }

  void AxisFirstDerivatives(AxisSet single, CoefficientMethod method) {
    const CubicAxis& axis = Axis(single);
    ForEachLineOf(single, single, axis.lower, axis.upper, [&](const GridLine& line, std::size_t) {
      // A given slope has to stand in the line before the estimate starts, because the line
      // carries only the kind of its ends. Neighbouring nodes of a line are a stride apart, hence
      // the product for the last one.
      if (axis.lower == CubicEnd::givenSlope) line.slopes[0] = axis.lowerSlope;
      if (axis.upper == CubicEnd::givenSlope) line.slopes[(line.x.size() - 1) * line.stride] = axis.upperSlope;
      switch (method) {
        case CoefficientMethod::spline:
          return SplineDerivatives(line, work_);
        case CoefficientMethod::akima:
          return AkimaDerivatives(line);
        case CoefficientMethod::harmonic:
          return HarmonicDerivatives(line);
        case CoefficientMethod::monotone:
          return MonotoneDerivatives(line);
      }
    });
  }

  // With a < b the two highest axes of the set: along a on the two faces that bound b, then along b between them.
  void MixedDerivatives(AxisSet set) {
    // For the set 0b111, b is 0b100 and a is 0b010. The first pass then differentiates the array
    // of 0b101 along a, the second that of 0b011 along b.
    const AxisSet b = std::bit_floor(set);
    const AxisSet a = std::bit_floor(set ^ b);
    const CubicAxis& across = Axis(b);
    // Only a cyclic axis keeps its own end condition here; a slope given for axis a applies to the
    // first derivative alone.
    const CubicEnd end = Axis(a).lower == CubicEnd::cyclic ? CubicEnd::cyclic : CubicEnd::natural;
    ForEachLineOf(set, a, end, end, [&](const GridLine& line, std::size_t start) {
      // The line's index along b. With 4 points of stride 1 along a and 5 of stride 4 along b,
      // lines start at 0, 4, 8, 12 and 16, and only the first and last lie on the bounding faces.
      const std::size_t index = start / across.stride % across.points.size();
      if (index == 0 || index == across.points.size() - 1) SplineDerivatives(line, work_);
    });
    // The first pass must be finished by now: its results on the two faces are the given end
    // slopes of these lines.
    ForEachLineOf(set, b, CubicEnd::givenSlope, CubicEnd::givenSlope,
                  [&](const GridLine& line, std::size_t) { SplineDerivatives(line, work_); });
  }

  std::span<const CubicAxis> axes_;
  std::vector<std::vector<double>> arrays_;
  TridiagonalSystem work_;
};

// The position of a cell's lowest node. `volumes` receives, for each set of axes, the product of the cell's widths.
std::size_t MeasureCell(std::span<const CubicAxis> axes, std::size_t cell, std::span<double> volumes) {
  std::size_t lowest = 0;
  std::size_t filled = 1;
  volumes[0] = 1;
  for (const CubicAxis& axis : axes) {
    // The cell number is taken apart with one cell fewer than points per axis. With 4 and 5 points
    // and strides 1 and 4, cell 7 has indices 1 and 2, and its lowest node is 1 + 2 * 4 = 9.
    const std::size_t index = cell % (axis.points.size() - 1);
    cell /= axis.points.size() - 1;
    lowest += index * axis.stride;
    const double width = axis.points[index + 1] - axis.points[index];
    // Each axis doubles the filled part, the new half being the sets that contain it. Widths 2 and
    // 3 give 1, 2, 3, 6.
    for (std::size_t set = 0; set < filled; ++set) volumes[filled + set] = volumes[set] * width;
    filled *= 2;
  }
  return lowest;
}

std::vector<double> coef_Ncubic(std::span<const CubicAxis> axes, const NodeDerivatives& derivatives) {
  std::size_t cellCount = 1;
  std::vector<std::size_t> strides;
  for (const CubicAxis& axis : axes) {
    cellCount *= axis.points.size() - 1;
    strides.push_back(axis.stride);
  }
  const SparseMatrix& matrix = NCubicMatrix(axes.size());
  const std::vector<AxisSet> sets = AxisSetsInOrder(axes.size());
  const std::vector<std::size_t> corners = CornerOffsets(strides);
  const std::size_t blockSize = matrix.nrows;

  std::vector<double> blocks(cellCount * blockSize);
  std::vector<double> volumes(sets.size());
  std::vector<double> cornerData;
  for (std::size_t cell = 0; cell < cellCount; ++cell) {
    const std::size_t lowest = MeasureCell(axes, cell, volumes);
    cornerData.clear();
    for (const AxisSet set : sets) {
      // The order, sets outside and corners inside, has to match the columns of the matrix. The
      // factor turns a derivative along the axes into one along t: a slope of 3 over a width of 2
      // becomes 6.
      for (const std::size_t corner : corners) cornerData.push_back(derivatives(set, lowest + corner) * volumes[set]);
    }
    SparseMatrixVectorProduct(matrix, cornerData, std::span(blocks).subspan(cell * blockSize, blockSize));
  }
  return blocks;
}

// The coefficients rise in power from c[0]. Since x changes by the width while t goes from 0 to 1,
// each order of derivative costs one division by the width. Orders other than 0 and 1 are treated
// as 2.
double Horner(std::span<const double, 4> c, const CellCoordinate& at) {
  const double t = at.t;
  if (at.derivativeOrder == 0) return ((c[3] * t + c[2]) * t + c[1]) * t + c[0];
  if (at.derivativeOrder == 1) return ((3 * t * c[3] + 2 * c[2]) * t + c[1]) / at.width;
  return (6 * t * c[3] + 2 * c[2]) / (at.width * at.width);
}

}  // namespace

std::vector<double> NCubicSpline(std::span<const CubicAxis> axes, std::span<const double> values,
                                 CoefficientMethod method) {
  return coef_Ncubic(axes, NodeDerivatives(axes, values, method));
}

// Each axis in turn, the first one first, shrinks the block to a quarter.
double CellPolynomial(std::span<const double> block, std::span<const CellCoordinate> at) {
  // Large enough for the result of the first reduction, a quarter of the largest block.
  double shrunk[1 << 2 * (maxCubicAxes - 1)];
  for (const CellCoordinate coordinate : at) {
    const std::size_t count = block.size() / 4;
    // From the second axis on, the block is `shrunk` itself. Overwriting it is harmless because
    // entry i is written after entries 4i to 4i+3 have been read, and later steps read only beyond
    // them.
    for (std::size_t i = 0; i < count; ++i) shrunk[i] = Horner(block.subspan(4 * i).first<4>(), coordinate);
    block = std::span(shrunk, count);
  }
  return block.front();
}

}  // namespace qel
