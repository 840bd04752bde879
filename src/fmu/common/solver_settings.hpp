// An instance's copy of the options that a master may change. They take effect when initialisation ends.
#pragma once

#include <array>

#include "runtime/core/sim_options.hpp"

namespace qel {

// The positions are the indices of the value references.
struct SolverSettings {
  enum Real { maxStep, tolerance, fixedStep, realCount };
  enum Integer {
    errorTestType,
    restartMessage,
    restartOutput,
    statistics,
    runType,
    stepLimit,
    fixedOrder,
    integerCount
  };

  SolverSettings() = default;
  explicit SolverSettings(const SimOptions& options)
      : reals{options.maxStep, options.tolerance, options.fixedStep},
        integers{static_cast<int>(options.errorTestType),
                 options.restartMessage,
                 options.restartOutput,
                 options.statistics,
                 options.runType,
                 options.stepLimit,
                 options.fixedOrder} {}

  double operator[](Real setting) const { return reals[setting]; }
  int operator[](Integer setting) const { return integers[setting]; }

  bool HasRunType(int bit) const { return (integers[runType] & bit) != 0; }
  FixedStepSolver fixedStepSolver() const {
    return {.step = reals[fixedStep], .order = integers[fixedOrder], .adamsFamily = !HasRunType(RunType::rungeKutta)};
  }

  std::array<double, realCount> reals{};
  std::array<int, integerCount> integers{};
};

// As a print interval: one second, and no results file.
inline constexpr double noResultsFile = -1;

}  // namespace qel
