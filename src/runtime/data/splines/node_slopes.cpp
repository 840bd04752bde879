#include "runtime/data/splines/node_slopes.hpp"

#include <cmath>

namespace qel {
namespace {

// A line in the usual notation: widths h, secant slopes s and node slopes d. On a cyclic line the intervals repeat.
struct Line : GridLine {
  int last = LastIndex(x);

  int Wrapped(int i) const { return i < 0 ? i + last : i >= last ? i - last : i; }
  double h(int i) const { return x[Wrapped(i) + 1] - x[Wrapped(i)]; }
  double s(int i) const { return (y[(Wrapped(i) + 1) * stride] - y[Wrapped(i) * stride]) / h(i); }
  double& d(int i) const { return slopes[i * stride]; }

  bool cyclic() const { return lower == CubicEnd::cyclic; }
  bool lowerGiven() const { return lower == CubicEnd::givenSlope; }
  bool upperGiven() const { return upper == CubicEnd::givenSlope; }

  void MakeStraight() const { d(0) = d(1) = s(0); }

  // At each node between two secants: mean(i) where they have the same sign, and 0 at an extremum.
  void SetInnerSlopes(auto mean) const {
    for (int i = cyclic() ? 0 : 1; i < last; ++i) d(i) = s(i - 1) * s(i) > 0 ? mean(i) : 0;
    if (cyclic()) d(last) = d(0);
  }
};

// The second derivative is continuous at node i.
TridiagonalRow ContinuityRow(const Line& line, int i) {
  const double before = 1 / line.h(i - 1);
  const double after = 1 / line.h(i);
  return {before, 2 * (before + after), after, 3 * (line.s(i - 1) * before + line.s(i) * after)};
}

// It serves either end, as the solver ignores the neighbour that does not exist.
TridiagonalRow EndRow(CubicEnd end, double width, double secant, double given) {
  if (end == CubicEnd::givenSlope) return {0, 1, 0, given};
  const double diagonal = end == CubicEnd::natural ? 2 : 1;
  return {1 / width, diagonal / width, 1 / width, (diagonal + 1) * secant / width};
}

// Two further intervals on each side continue the line along a parabola, or around its cycle. The parabola's secants
// are equally spaced because the new intervals repeat the widths of the last two.
double ExtendedSecant(const Line& line, int i) {
  if (line.cyclic() || (i >= 0 && i < line.last)) return line.s(i);
  if (i >= line.last) return 2 * ExtendedSecant(line, i - 1) - ExtendedSecant(line, i - 2);
  if (line.lowerGiven()) return line.d(0) - (line.s(0) - line.d(0)) * line.h(1) / line.h(0);
  return 2 * ExtendedSecant(line, i + 1) - ExtendedSecant(line, i + 2);
}

// The three-point estimate from the end interval and its neighbour, limited so as not to overshoot.
double MonotoneEndSlope(const Line& line, int end, int next) {
  const double secant = line.s(end);
  if (line.last == 1) return secant;
  const double estimate =
      ((2 * line.h(end) + line.h(next)) * secant - line.h(end) * line.s(next)) / (line.h(end) + line.h(next));
  if (estimate * secant <= 0) return 0;
  return secant * line.s(next) <= 0 && 3 * std::abs(secant) < std::abs(estimate) ? 3 * secant : estimate;
}

}  // namespace

void SplineDerivatives(const GridLine& gridLine, TridiagonalSystem& work) {
  const Line line{gridLine};
  const int last = line.last;
  if (last == 1 && !line.lowerGiven()) return line.MakeStraight();

  work.clear();
  work.push_back(line.cyclic() ? ContinuityRow(line, 0) : EndRow(line.lower, line.h(0), line.s(0), line.d(0)));
  for (int i = 1; i < last; ++i) work.push_back(ContinuityRow(line, i));
  if (line.cyclic()) {
    SolveSymCyclicTridiagonal(work);
    work.push_back(work.front());
  } else {
    work.push_back(EndRow(line.upper, line.h(last - 1), line.s(last - 1), line.d(last)));
    SolveTridiagonal(work);
  }
  for (int i = 0; i <= last; ++i) line.d(i) = work[i].rhs;
}

void AkimaDerivatives(const GridLine& gridLine) {
  const Line line{gridLine};
  if (line.last == 1) return line.MakeStraight();
  for (int i = line.lowerGiven() ? 1 : 0; i <= (line.upperGiven() ? line.last - 1 : line.last); ++i) {
    const double before = ExtendedSecant(line, i - 1);
    const double after = ExtendedSecant(line, i);
    const double weightBefore = std::abs(ExtendedSecant(line, i + 1) - after);
    const double weightAfter = std::abs(before - ExtendedSecant(line, i - 2));
    const double total = weightBefore + weightAfter;
    line.d(i) = total > 0 ? (weightBefore * before + weightAfter * after) / total : (before + after) / 2;
  }
}

void HarmonicDerivatives(const GridLine& gridLine) {
  const Line line{gridLine};
  const int last = line.last;
  if (last == 1 && !line.lowerGiven() && !line.upperGiven()) return line.MakeStraight();
  line.SetInnerSlopes([&](int i) { return 2 * line.s(i - 1) * line.s(i) / (line.s(i - 1) + line.s(i)); });
  if (line.cyclic()) return;
  if (!line.lowerGiven()) line.d(0) = (3 * line.s(0) - line.d(1)) / 2;
  if (!line.upperGiven()) line.d(last) = (3 * line.s(last - 1) - line.d(last - 1)) / 2;
}

void MonotoneDerivatives(const GridLine& gridLine) {
  const Line line{gridLine};
  line.SetInnerSlopes([&](int i) {
    const double before = line.h(i - 1);
    const double after = line.h(i);
    return 3 * (before + after) * line.s(i - 1) * line.s(i) /
           ((2 * after + before) * line.s(i) + (2 * before + after) * line.s(i - 1));
  });
  if (line.cyclic()) return;
  if (!line.lowerGiven()) line.d(0) = MonotoneEndSlope(line, 0, 1);
  if (!line.upperGiven()) line.d(line.last) = MonotoneEndSlope(line, line.last - 1, line.last - 2);
}

}  // namespace qel
