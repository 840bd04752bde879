// Small numerical tools of the electric machine library.
#pragma once

#include <span>
#include <vector>

#include "runtime/core/discontinuity.hpp"

namespace qel {

// Asks the solver to restart with a free evaluation.
inline void emd_setdiscflag_(DiscontinuityState& state) { state.ReportDisconChange(true); }

struct EfficiencyPercentages {
  double efficiency;
  double remainder;
};
// The ports count power inwards, so the output is negative.
inline EfficiencyPercentages emd_effpercent_(double input, double output, double percentage) {
  return {-100 * output / input, 100 - percentage};
}

inline double emd_pctdiff_(double reference, double value) { return (reference - value) / reference * 100; }

struct CumulativeTable {
  std::vector<double> axis;
  std::vector<double> integrals;  // column after column
};
// Each column of the values runs along the axis. Continues axis and columns linearly by some points, and integrates
// each column from the axis's start by the trapezoid rule.
CumulativeTable emd_cumtrapz_(std::span<const double> axis, std::span<const double> values, int extraPoints);

// Splits the interval of an increasing list that has x strictly inside it, if there is one.
void emd_insertroot_(double x, std::vector<double>& brackets);

// x³ + p2·x² + p1·x + p0
struct MonicCubic {
  double p2, p1, p0;
};
// x⁴ + p3·x³ + p2·x² + p1·x + p0
struct MonicQuartic {
  double p3, p2, p1, p0;
};

inline double emd_poly3_(const MonicCubic& p, double x) { return ((x + p.p2) * x + p.p1) * x + p.p0; }
inline double emd_poly4_(const MonicQuartic& p, double x) { return (((x + p.p3) * x + p.p2) * x + p.p1) * x + p.p0; }
inline double emd_dpoly4_(const MonicQuartic& p, double x) { return ((4 * x + 3 * p.p3) * x + 2 * p.p2) * x + p.p1; }

// The real roots in [xmin, xmax], in increasing order. One that lies exactly on a turning point comes twice.
std::vector<double> emd_rootpoly3_(const MonicCubic& p, double xmin, double xmax, int maxIterations);
std::vector<double> emd_rootpoly4_(const MonicQuartic& p, double xmin, double xmax, int maxIterations);

}  // namespace qel
