// Two switches that the solvers share, kept in a slot of the runtime context, and their basic arithmetic.
#pragma once

#include <cmath>

#include "runtime/core/numbers.hpp"

namespace qel {

struct SolverSwitches {
  bool equilibration = false;     // iteration matrices are equilibrated before they are factored
  bool solverEvaluating = false;  // a solver is evaluating the model at a predicted point
};

// 1 switches it on and 0 off; other values are ignored.
inline void SetEquilibration(SolverSwitches& switches, int value) {
  if (value == 0 || value == 1) switches.equilibration = value == 1;
}
inline bool IsEquilibrationOn(const SolverSwitches& switches) { return switches.equilibration; }

inline void SetSolverEvaluating(SolverSwitches& switches) { switches.solverEvaluating = true; }
inline void ClearSolverEvaluating(SolverSwitches& switches) { switches.solverEvaluating = false; }
inline bool IsSolverEvaluating(const SolverSwitches& switches) { return switches.solverEvaluating; }

// The unit in which the solvers measure rounding.
constexpr double MachEps() { return getmacheps(); }

// |a| with the sign of b. Unlike std::copysign, it counts -0 as positive.
inline double qel_d_sign(double a, double b) { return b >= 0 ? std::abs(a) : -std::abs(a); }

}  // namespace qel
