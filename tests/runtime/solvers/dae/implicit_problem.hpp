// An implicit system whose residual is a function given by the test, and the problems that both DAE solvers must solve.
#pragma once

#include <algorithm>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "runtime/solvers/dae/bdf_work.hpp"
#include "tests/runtime/solvers/problem_fixture.hpp"

namespace qel {

// What the function is handed. It writes the residuals r, and may move y in a free evaluation.
struct ImplicitPoint {
  GlobalSystem& system;
  DiscontinuityState& events;
  double t;
  std::span<double> y;
  std::span<const double> yp;
  std::span<double> r;
  CallFlag& flag;
};

using ResidualFunction = std::function<void(const ImplicitPoint&)>;

struct ImplicitCase {
  std::vector<double> y;
  std::vector<double> yp;
  ResidualFunction residual;
  int algebraicCount = 0;  // the last unknowns
  int implicitStates = 0;  // those before them
  int furtherVariables = 0;
};

// The first variables are copies of the unknowns.
class ImplicitProblem : public RecordingRuntime, public ImplicitEquations {
 public:
  explicit ImplicitProblem(ImplicitCase problem)
      : RecordingRuntime(
            {.explicitStates = static_cast<int>(problem.y.size()) - problem.algebraicCount - problem.implicitStates,
             .variables = static_cast<int>(problem.y.size()) + problem.furtherVariables,
             .unknowns = static_cast<int>(problem.y.size())}),
        y(problem.y),
        yp(problem.yp),
        algebraic(y.size()),
        residual_(std::move(problem.residual)) {
    std::fill_n(algebraic.rbegin(), problem.algebraicCount, 1);
    system.implicitEquations = this;
  }

  void Residual(GlobalSystem&, double time, std::span<double> unknowns, std::span<double> derivatives,
                std::span<double> residuals, CallFlag& flag) override {
    CallFlag own = flag;
    EvaluateUnderProtocol(system, time, unknowns, flag, [&] {
      residual_({system, system.discontinuity, time, unknowns, derivatives, residuals, own});
    });
  }

  void PartialResidual(GlobalSystem&, double time, std::span<double> unknowns, std::span<double> derivatives,
                       std::span<double> residuals, int changedUnknown) override {
    partialColumns.push_back(changedUnknown);
    CallFlag flag = CallFlag::locked;
    residual_({system, system.discontinuity, time, unknowns, derivatives, residuals, flag});
  }

  // Lets the model choose its branches.
  void EvaluateFreely(double time) {
    std::vector<double> residuals(y.size());
    CallFlag flag = CallFlag::free;
    Residual(system, time, y, yp, residuals, flag);
  }

  std::vector<double> y;
  std::vector<double> yp;
  std::vector<int> algebraic;
  std::vector<int> partialColumns;

 private:
  ResidualFunction residual_;
};

// Three reactions at very different rates, with the conservation of mass as the third equation.
inline ImplicitCase Robertson() {
  return {{1, 0, 0},
          {-0.04, 0.04, 0},
          [](const ImplicitPoint& p) {
            p.r[0] = -0.04 * p.y[0] + 1e4 * p.y[1] * p.y[2] - p.yp[0];
            p.r[1] = 0.04 * p.y[0] - 1e4 * p.y[1] * p.y[2] - 3e7 * p.y[1] * p.y[1] - p.yp[1];
            p.r[2] = p.y[0] + p.y[1] + p.y[2] - 1;
          },
          1};
}
inline const std::vector robertsonAt40 = {0.71582706872, 9.1855347646e-6, 0.28416374575};

// Position, velocity and the force in the rod, released from the horizontal.
inline ImplicitCase Pendulum() {
  return {{1, 0, 0, 0, 0},
          {0, 0, 0, -9.81, 0},
          [](const ImplicitPoint& p) {
            p.r[0] = p.y[2] - p.yp[0];
            p.r[1] = p.y[3] - p.yp[1];
            p.r[2] = -p.y[4] * p.y[0] - p.yp[2];
            p.r[3] = -p.y[4] * p.y[1] - 9.81 - p.yp[3];
            p.r[4] = p.y[2] * p.y[2] + p.y[3] * p.y[3] - 9.81 * p.y[1] - p.y[4];
          },
          1};
}
constexpr double pendulumXAt1 = -0.9862917511;
constexpr double pendulumYAt1 = -0.1650108531;
constexpr double pendulumForceAt1 = 4.8562694075;

// Height, velocity and kinetic energy of a ball dropped from 1 m, with restitution 0.8.
inline ImplicitCase BouncingBall() {
  return {{1, 0, 0},
          {0, -9.81, 0},
          [](const ImplicitPoint& p) {
            const bool landing = p.y[0] < 0 && p.y[1] < 0;
            p.events.ReportDisconChange(landing);
            if (landing && p.events.IsFree()) p.system.context.changes.UpdateIfChanged(p.y[1], -0.8 * p.y[1]);
            p.r[0] = p.y[1] - p.yp[0];
            p.r[1] = -9.81 - p.yp[1];
            p.r[2] = p.y[1] * p.y[1] / 2 - p.y[2];
          },
          1};
}
inline const std::vector ballLandings = {0.451523641, 1.173961467, 1.751911727};

}  // namespace qel
