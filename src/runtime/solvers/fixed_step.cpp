/*
 * Advances the states by one explicit step, from slopes kept in the slots of the caller's work
 * array. The history method keeps the slopes of past steps there, while the stage method fills the
 * slots afresh and needs only slot 0 from before. Both leave t to the inline step functions, and
 * slot 0 to the caller's evaluation at the new point.
 */
#include "runtime/solvers/fixed_step.hpp"

#include <algorithm>

namespace qel {
namespace {

constexpr int highestOrder = 4;

// One Runge-Kutta step under way. In all of these methods a stage starts from y along the slope of the stage before.
struct Stages {
  GlobalSystem& system;
  double t;
  double h;
  std::span<double> y;
  std::span<double> work;
  int order;

  std::span<double> slot(int index) const { return work.subspan(index * y.size(), y.size()); }

  // Evaluates the slope, at that distance into the step, that follows the one in the slot before.
  std::span<const double> Slope(int index, double distance) const {
    const std::span<const double> previous = slot(index - 1);
    // The slopes take slots 0 to order - 1 and the trial point the one after them, so the work
    // array needs order + 1 slots: five for order 4.
    const std::span<double> point = slot(order);
    for (std::size_t i = 0; i < y.size(); ++i) point[i] = y[i] + distance * previous[i];
    EvaluateFreely(system, slot(index), point, t + distance);
    return slot(index);
  }

  // Changes y in place, so it must come after the last Slope, which starts from y.
  template <class Increment>
  void Advance(Increment increment) const {
    for (std::size_t i = 0; i < y.size(); ++i) y[i] += increment(i);
  }

  // For y' = y from 1 with h = 0.1, the midpoint slope is 1.05 and the average of 1 and 1.1 is
  // 1.05 too, so both variants reach 1.105.
  void SecondOrder(RungeKuttaVariant variant) const {
    if (variant == RungeKuttaVariant::standard) {
      const auto k2 = Slope(1, h / 2);
      Advance([&](std::size_t i) { return h * k2[i]; });
    } else {
      const auto k1 = slot(0);
      const auto k2 = Slope(1, h);
      Advance([&](std::size_t i) { return h / 2 * (k1[i] + k2[i]); });
    }
  }

  void ThirdOrder(RungeKuttaVariant variant) const {
    const auto k1 = slot(0);
    if (variant == RungeKuttaVariant::standard) {
      // The result is dropped because k3 picks this slope up from slot 1.
      Slope(1, 1.0 / 3 * h);
      const auto k3 = Slope(2, 2.0 / 3 * h);
      Advance([&](std::size_t i) { return h * (k1[i] / 4 + 3 * k3[i] / 4); });
    } else {
      const auto k2 = Slope(1, h / 2);
      const auto k3 = Slope(2, 0.75 * h);
      Advance([&](std::size_t i) { return h * (2 * k1[i] + 3 * k2[i] + 4 * k3[i]) / 9; });
    }
  }

  void FourStages(RungeKuttaVariant variant) const {
    const auto k1 = slot(0);
    const auto k2 = Slope(1, h / 2);
    const auto k3 = Slope(2, h / 2);
    const auto k4 = Slope(3, h);
    if (variant == RungeKuttaVariant::standard) {
      // With the classical stages these weights reach only second order; stored reference results depend on them.
      Advance([&](std::size_t i) { return h / 8 * (k1[i] + 3 * k2[i] + 3 * k3[i] + k4[i]); });
    } else {
      Advance([&](std::size_t i) { return h * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]) / 6; });
    }
  }
};

}  // namespace

// Assigning in place puts the count back to 0, so the next step evaluates slot 0 anew. The variant
// goes back to standard as well, so another one has to be set afterwards.
FixedStepData& CreateFixedStepData(GlobalSystem& system) { return system.Get<FixedStepData>() = {}; }

bool IsFixedStepStageActive(const GlobalSystem& system) {
  const FixedStepData* data = system.Find<FixedStepData>();
  return data != nullptr && data->stageActive;
}

bool SetFixedStepStageActive(GlobalSystem& system, bool active) {
  FixedStepData* data = system.Find<FixedStepData>();
  if (data != nullptr) data->stageActive = active;
  return data != nullptr;
}

RungeKuttaVariant GetFixedStepVariant(const GlobalSystem& system) {
  const FixedStepData* data = system.Find<FixedStepData>();
  return data != nullptr ? data->variant : RungeKuttaVariant::standard;
}

void SetFixedStepVariant(GlobalSystem& system, RungeKuttaVariant variant) {
  if (FixedStepData* data = system.Find<FixedStepData>()) data->variant = variant;
}

void fixed_step::AdvanceByHistory(int stepCount, int order, double h, std::span<double> y, std::span<double> work) {
  // By order; the newest derivative comes first.
  static constexpr double weights[highestOrder][highestOrder] = {
      {1}, {3.0 / 2, -1.0 / 2}, {23.0 / 12, -16.0 / 12, 5.0 / 12}, {55.0 / 24, -59.0 / 24, 37.0 / 24, -9.0 / 24}};
  const std::size_t n = y.size();
  order = std::min(order, highestOrder);
  // In step 2 of an order 4 run only two slopes are known, so the second row applies: y gains h *
  // (1.5 * newest - 0.5 * previous).
  const int known = std::min(order, stepCount);
  for (std::size_t i = 0; i < n; ++i) {
    double slope = 0;
    for (int age = 0; age < known; ++age) slope += weights[known - 1][age] * work[age * n + i];
    y[i] += h * slope;
  }
  // Drops the oldest slope and keeps a copy of the newest in slot 1, since the caller's next
  // evaluation overwrites slot 0.
  std::shift_right(work.begin(), work.begin() + order * n, n);
}

void fixed_step::AdvanceByStages(GlobalSystem& system, FixedStepData& data, int order, double t, double h,
                                 std::span<double> y, std::span<double> work) {
  // Order 1 would get four stages here; RungeKuttaStep takes it to Euler's method first.
  const Stages stages{system, t, h, y, work, order == 2 || order == 3 ? order : highestOrder};
  data.stageActive = true;
  if (order == 2) {
    stages.SecondOrder(data.variant);
  } else if (order == 3) {
    stages.ThirdOrder(data.variant);
  } else {
    stages.FourStages(data.variant);
  }
  data.stageActive = false;
}

}  // namespace qel
