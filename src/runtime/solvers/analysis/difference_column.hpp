// One column of a Jacobian by central differences, refined by Richardson extrapolation. Every column of the explicit
// and the implicit linearisation is made here; they differ only in what they perturb and what they read.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace qel {

// Quotients are taken with the steps h, 4 h, ... 256 h.
inline constexpr int differenceRows = 5;

// Evaluates the model with the column's variable moved by the offset, and stores the values to be differentiated.
// It is called in pairs, with +h and then with -h.
using Probe = std::function<void(double offset, std::span<double> values)>;

// The derivatives of that many values with respect to a variable that now has the base value.
// The first step is |base| 1e-7 + 1e-8. While it changes nothing it is tried 1000 times as large, twice at most.
std::vector<double> DifferenceColumn(std::size_t length, double base, const Probe& probe);

// The best value in the Richardson tableau of one element's quotients: the middle of the three that agree most closely.
// Small steps suffer from rounding and large ones from curvature, and both kinds scatter.
double RichardsonEstimate(const std::array<double, differenceRows>& quotients);

bool IsZeroVector(std::span<const double> values);

}  // namespace qel
