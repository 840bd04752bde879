/*
 * Differentiates a vector of model values with respect to one variable. DifferenceColumn first
 * looks for a step that has any effect, then fills a table of central quotients with growing
 * steps, one row per step. Each element's quotients then go through RichardsonEstimate on their
 * own, so elements of the same column may end up relying on different steps.
 */
#include "runtime/solvers/analysis/difference_column.hpp"

#include <algorithm>
#include <cmath>

namespace qel {
namespace {

constexpr int maxTries = 3;
constexpr double growthPerTry = 1000;
constexpr double growthPerRow = 4;

using Tableau = std::array<double, differenceRows*(differenceRows + 1) / 2>;

std::vector<double> CentralQuotients(std::size_t length, double step, const Probe& probe) {
  std::vector<double> quotients(length);
  std::vector<double> minus(length);
  probe(step, quotients);
  probe(-step, minus);
  for (std::size_t i = 0; i < length; ++i) quotients[i] = (quotients[i] - minus[i]) / 2 / step;
  return quotients;
}

// The quotients, followed by levels that each cancel the next even power of the step in the level before.
Tableau RichardsonTableau(const std::array<double, differenceRows>& quotients) {
  // The error of a central quotient falls with the square of the step, so a step 4 times as large
  // has 16 times the leading error. For x^3 at 0 the steps 1 and 4 give 1 and 16, and (16 * 1 -
  // 16) / 15 = 0 is exact.
  constexpr double errorGrowthPerRow = growthPerRow * growthPerRow;
  Tableau values{};
  std::ranges::copy(quotients, values.begin());
  int level = 0;
  double factor = errorGrowthPerRow;
  // The levels lie one after another with 5, 4, 3, 2 and 1 values, starting at 0, 5, 9, 12 and 14.
  for (int size = differenceRows; size > 1; level += size--, factor *= errorGrowthPerRow) {
    for (int i = level; i < level + size - 1; ++i) {
      values[i + size] = (factor * values[i] - values[i + 1]) / (factor - 1);
    }
  }
  return values;
}

}  // namespace

std::vector<double> DifferenceColumn(std::size_t length, double base, const Probe& probe) {
  double step = std::abs(base) * 1e-7 + 1e-8;
  std::array<std::vector<double>, differenceRows> table{CentralQuotients(length, step, probe)};
  for (int tries = 1; IsZeroVector(table[0]); ++tries) {
    // All steps tried have changed nothing, so the zero column is the answer and the larger rows
    // are not evaluated.
    if (tries == maxTries) return table[0];
    step *= growthPerTry;
    table[0] = CentralQuotients(length, step, probe);
  }
  for (int row = 1; row < differenceRows; ++row) {
    step *= growthPerRow;
    table[row] = CentralQuotients(length, step, probe);
  }

  std::vector<double> column(length);
  for (std::size_t i = 0; i < length; ++i) {
    std::array<double, differenceRows> quotients{};
    std::ranges::transform(table, quotients.begin(), [i](const std::vector<double>& row) { return row[i]; });
    column[i] = RichardsonEstimate(quotients);
  }
  return column;
}

double RichardsonEstimate(const std::array<double, differenceRows>& quotients) {
  Tableau values = RichardsonTableau(quotients);
  // A large step may leave the model's domain. What is not finite has no distance to compare, so it is set aside.
  const auto unusable = std::ranges::remove_if(values, [](double value) { return !std::isfinite(value); });
  const std::span<double> usable(values.begin(), unusable.begin());
  // Without three values there is no agreement to judge, and the smallest step's quotient is taken
  // as it is.
  if (usable.size() < 3) return quotients[0];
  std::ranges::sort(usable);
  std::size_t best = 0;
  for (std::size_t k = 1; k + 2 < usable.size(); ++k) {
    // For 1, 2, 2.1, 2.2, 9 the spans of three are 1.1, 0.2 and 6.9, so the result is 2.1. On a
    // tie the lower group stays.
    if (usable[k + 2] - usable[k] < usable[best + 2] - usable[best]) best = k;
  }
  return usable[best + 1];
}

bool IsZeroVector(std::span<const double> values) {
  // An empty range counts as zero, but one holding a NaN does not.
  return std::ranges::all_of(values, [](double value) { return value == 0; });
}

}  // namespace qel
