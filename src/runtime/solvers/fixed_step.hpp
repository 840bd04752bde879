// Explicit fixed-step methods: Adams-Bashforth and Runge-Kutta, each of orders 1 to 4. Order 1 of either is Euler's
// method, which a unit runs a million times for each simulated second, so that path is inline.
//
// The work array is a row of slots of as many values as there are states. Slot 0 holds f(t, y) when a step begins: the
// first step of a run evaluates it, and after every step the caller does.
#pragma once

#include <cstddef>
#include <span>

#include "runtime/core/global_system.hpp"

namespace qel {

enum class RungeKuttaVariant {
  standard = 0,     // midpoint, Heun's third order, and four stages weighted 1, 3, 3, 1, which is of second order
  alternative = 1,  // Heun, Ralston, and the classical fourth order
};

struct FixedStepData {
  RungeKuttaVariant variant = RungeKuttaVariant::standard;
  bool stageActive = false;  // the model is being evaluated for a Runge-Kutta stage
  int stepCount = 0;

  // Whether this is the first step of the run. Only the first few steps differ, so the count may wrap to just beyond
  // them.
  bool CountStep() {
    if (++stepCount == 9999999) [[unlikely]] {
      stepCount = 10;
    }
    return stepCount == 1;
  }
};

// The system's record, reset for a new run. It keeps its address, so a stepping loop holds on to the reference.
FixedStepData& CreateFixedStepData(GlobalSystem& system);

// Without a record the queries give the defaults and the setters do nothing.
bool IsFixedStepStageActive(const GlobalSystem& system);
bool SetFixedStepStageActive(GlobalSystem& system, bool active);  // whether there is a record
RungeKuttaVariant GetFixedStepVariant(const GlobalSystem& system);
void SetFixedStepVariant(GlobalSystem& system, RungeKuttaVariant variant);

// A fixed step does not locate discontinuities, so components choose their branches in every evaluation.
inline void EvaluateFreely(GlobalSystem& system, std::span<double> derivatives, std::span<double> y, double t) {
  CallFlag flag = CallFlag::free;
  system.equations->ModelCalc(system, derivatives.first(y.size()), y, t, flag);
}

namespace fixed_step {

inline void AdvanceByEuler(double h, std::span<double> y, std::span<const double> derivatives) {
  for (std::size_t i = 0; i < y.size(); ++i) y[i] += h * derivatives[i];
}
void AdvanceByHistory(int stepCount, int order, double h, std::span<double> y, std::span<double> work);
void AdvanceByStages(GlobalSystem& system, FixedStepData& data, int order, double t, double h, std::span<double> y,
                     std::span<double> work);

}  // namespace fixed_step

// The order is held to 1..4. A run starts at order 1 and gains one order with each step.
inline void AdamsBashforthStep(GlobalSystem& system, FixedStepData& data, int order, double& t, double h,
                               std::span<double> y, std::span<double> work) {
  if (data.CountStep()) [[unlikely]] {
    EvaluateFreely(system, work, y, t);
  }
  if (order <= 1) {
    fixed_step::AdvanceByEuler(h, y, work);
  } else {
    fixed_step::AdvanceByHistory(data.stepCount, order, h, y, work);
  }
  t += h;
}

// An order outside 1..3 is 4.
inline void RungeKuttaStep(GlobalSystem& system, FixedStepData& data, int order, double& t, double h,
                           std::span<double> y, std::span<double> work) {
  if (data.CountStep()) [[unlikely]] {
    EvaluateFreely(system, work, y, t);
  }
  if (order == 1) {
    fixed_step::AdvanceByEuler(h, y, work);
  } else {
    fixed_step::AdvanceByStages(system, data, order, t, h, y, work);
  }
  t += h;
}

}  // namespace qel
