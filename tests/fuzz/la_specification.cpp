// The input is a linear-analysis specification. Whatever of it is accepted is then served for a small model.
#include "runtime/solvers/analysis/la_specification.hpp"

#include <cmath>

#include "runtime/solvers/analysis/linearisation.hpp"
#include "tests/fuzz/harness.hpp"
#include "tests/fuzz/runtime.hpp"

namespace qel {
namespace {

constexpr int states = 3, variables = 5;

struct Decay final : Equations {
  // Each state decays independently, so the model is linear and its state matrix is minus the
  // identity. The two variables beyond the states are left untouched.
  void ModelCalc(GlobalSystem&, std::span<double> derivatives, std::span<double> y, double, CallFlag&) override {
    for (int i = 0; i < states; ++i) derivatives[i] = -y[i];
  }
  void ModelPartialCalc(GlobalSystem&, std::span<double>, std::span<double>, double, int) override {}
};

void Read(std::string_view input) {
  fuzz::Runtime runtime(Revision::newer, {.explicitStates = states, .variables = variables});
  GlobalSystem& system = runtime.system;
  Decay model;
  system.equations = &model;
  const std::string path = fuzz::AsFile(input, "run.la");
  SetRunFileNames(system.runFiles, path.substr(0, path.rfind('.')));
  ReadLASpecificationFile(system, path, states, variables, 0, {});

  const LASpecification& specification = GetLASpecification(system);
  // Empty times stand for a refused file here. In that case all three states must still be free,
  // so nothing of the file may have taken effect halfway.
  fuzz::Require(!specification.times.empty() || FreeUnknowns(specification, states).size() == states,
                "a refused file fixes no state");
  double last = 0;
  // The infinite limit makes every time due at once. As the comparison starts from 0, a negative
  // time fails, and so does a NaN.
  ForEachDueLATime(system, specification, HUGE_VAL, [&](double time) {
    fuzz::Require(time >= last, "times are served in order, from the start on");
    last = time;
  });
  // The input decides how many variables are listed, so this bounds the size of the matrices to be
  // computed. The analysis is written for the last time served, or for 0 if there was none.
  if (specification.controlVariables.size() + specification.observerVariables.size() < 20) {
    WriteLinearAnalysisFile(system, last, system.states);
  }
}

}  // namespace
}  // namespace qel

void fuzz::FuzzOne(std::string_view input) { qel::Read(input); }
