// What must hold for any model, whichever this program is linked with.

#include <string>

#include "tests/runtime/model/model_fixture.hpp"

namespace qel {
namespace {

// A point away from zero, where every connection carries something. The parameter is the model's name, so that a
// failure names it: RunningModel.OneEvaluationSettlesEveryVariable/Ulvenor. A run that ends, as one whose network
// writes past the states that its definition lists, shows what it printed.
struct RunningModel : testing::TestWithParam<std::string>, TestModel {
  RunningModel() : TestModel(UnitDefinition(), Revision::newer, unstarted) {}

  void SetUp() override {
    try {
      StartRun();
      for (std::size_t i = 0; i < system->inputs.size(); ++i) system->inputs[i] = 1e-5 * (i + 1) * (i + 1);
      for (std::size_t i = 0; i < model->definition().states.size(); ++i) system->states[i] = 1e-3 * (i + 1);
      Evaluate(CallFlag::free);
    } catch (const FatalExit&) {
      FAIL() << printed.errors;
    }
  }
};

TEST_P(RunningModel, PartialRecalculationEqualsAFullOneAndLeavesTheVariables) {
  for (int changed = 0; changed < system->explicitStateCount; ++changed) {
    Evaluate(CallFlag::locked);
    const std::vector<double> before(system->variables.begin(), system->variables.end());
    std::vector<double> states = system->states;
    states[changed] += 1e-4;

    std::vector<double> partial = system->derivatives;
    model->ModelPartialCalc(*system, partial, states, 0, changed);
    EXPECT_THAT(system->variables, testing::ElementsAreArray(before));

    std::vector<double> full(partial.size());
    CallFlag flag = CallFlag::locked;
    model->ModelCalc(*system, full, states, 0, flag);
    EXPECT_EQ(partial, full) << "state " << changed;
  }
}

// A statement that reads a variable before the statement that writes it would lag by one evaluation.
TEST_P(RunningModel, OneEvaluationSettlesEveryVariable) {
  const std::vector<double> first(system->variables.begin(), system->variables.end());
  Evaluate(CallFlag::free);
  EXPECT_THAT(system->variables, testing::Pointwise(testing::DoubleEq(), first));
}

struct StartingModel : testing::TestWithParam<std::string>, TestModel {
  StartingModel() : TestModel(UnitDefinition(), Revision::newer, unstarted) {}
};

// A network whose Initialize leaves out the _init of an instance with parameters, so that they go unchecked, is
// refused as every run starts. A refusal fails every test of the model; this one shows its message.
TEST_P(StartingModel, ChecksTheParametersOfEveryInstance) {
  try {
    StartRun();
  } catch (const FatalExit&) {
    ADD_FAILURE() << printed.errors;
  }
}

INSTANTIATE_TEST_SUITE_P(, StartingModel, testing::Values(std::string(UnitDefinition().name)),
                         [](const auto& model) { return model.param; });
INSTANTIATE_TEST_SUITE_P(, RunningModel, testing::Values(std::string(UnitDefinition().name)),
                         [](const auto& model) { return model.param; });

}  // namespace
}  // namespace qel
