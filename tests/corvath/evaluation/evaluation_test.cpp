/*
 * Checks how the evaluation driver turns a demand into runs of the model's equations, and then a
 * few model services and the two-mass model. Scripted equations append y, d or w to a trace, so a
 * test can read which groups ran and in what order. The model values and the instance data block
 * last through a test, and most tests therefore initialise first and then judge what a later
 * demand adds.
 */
#include "corvath/evaluation/evaluation_driver.hpp"
#include "corvath/evaluation/model_services.hpp"
#include "corvath/model/two_masses.hpp"
#include "corvath/results/result_file.hpp"
#include "tests/corvath/scripted_model.hpp"
#include "tests/corvath/support/evaluation_fixture.hpp"

namespace corvath {
namespace {

using testing::Contains;
using testing::DoubleNear;
using testing::Each;
using testing::ElementsAre;
using testing::Pointwise;
using testing::StartsWith;
using Phase = EvaluationPhase;

class Driver : public InEvaluation {
 protected:
  Driver() {
    model.outputs = [this](auto&) { trace += 'y'; };
    model.derivatives = [this](auto&) { trace += 'd'; };
    model.auxiliaries = [this](auto&) { trace += 'w'; };
    model.homotopyHook = [this](auto&) { lambdas.push_back(block.homotopyLambda); };
  }

  QiErr Evaluate(DemandCode demand, Phase phase = Phase::converged) {
    // The trace starts afresh here, so it shows one evaluation only, while results already
    // computed stay valid in the block and the values.
    trace.clear();
    block.evaluationPhase = phase;
    EvaluationContext context = values.ContextFor(demand, block);
    return evaluateModel(model, context);
  }

  // The groups of equations that ran.
  std::string Ran(DemandCode demand, Phase phase = Phase::converged) {
    EXPECT_EQ(Evaluate(demand, phase), QiErr::ok);
    return trace;
  }

  // Equations that can be solved only if `converges(lambda of the last solution, lambda)`; at first there is none.
  QiErr InitializeWithHomotopy(std::function<bool(double, double)> converges) {
    // The lambda keeps the last solved value between passes. A refused pass sets errorCode and
    // leaves that value alone, so the next try is measured from the last success.
    model.outputs = [this, converges, solved = -1.0](auto&) mutable {
      block.homotopyEnabled = true;
      if (converges(solved, block.homotopyLambda)) {
        solved = block.homotopyLambda;
      } else {
        block.errorCode = QiErr::failed;
      }
    };
    return Evaluate(DemandCode::initialization);
  }

  ScriptedModel model;
  ModelValues values{{.nx = 1, .nrel = 2}, std::pmr::get_default_resource()};
  std::string trace;
  std::vector<double> lambdas;
};

TEST_F(Driver, ComputesOnlyWhatIsDemandedAndMissing) {
  // Initialisation takes three passes, and the first does without the auxiliaries.
  EXPECT_EQ(Ran(DemandCode::initialization),
            "yd"
            "ydw"
            "ydw");
  EXPECT_EQ(Ran(DemandCode::outputs), "y");
  EXPECT_EQ(Ran(DemandCode::derivatives), "d");
  // The outputs were computed two calls ago and nothing has changed since, so nothing runs.
  EXPECT_EQ(Ran(DemandCode::outputs), "");
  EXPECT_EQ(Ran(DemandCode::auxiliaries), "dw");
  EXPECT_EQ(Ran(DemandCode::eventIndicators), "ydw");
  EXPECT_FALSE(getEventHandled(block));
  EXPECT_EQ(Ran(DemandCode::eventIndicators, Phase::suppressed), "");

  // A raised change count turns a plain demand for outputs into an event: all three groups run,
  // and the pending time event of 3 is cleared.
  ++block.solverIntBlock.parameterChangeCount;
  block.solverRealBlock.nextTimeEvent = 3;
  EXPECT_EQ(Ran(DemandCode::outputs), "ydw");
  EXPECT_TRUE(getEventHandled(block));
  EXPECT_EQ(block.solverRealBlock.nextTimeEvent, noTimeEvent);
  EXPECT_EQ(block.eventPassCount, 3);
  EXPECT_THAT(lines, ElementsAre());
}

TEST_F(Driver, InitialEquationsAreRepeatedOnRequest) {
  model.auxiliaries = [this, asked = false](auto&) mutable {
    trace += 'w';
    // The request is made once, in the second pass. The first two passes are then repeated before
    // the closing one, which gives five in all.
    if (!std::exchange(asked, true)) block.initialRepeat = InitialRepeat::requested;
  };
  EXPECT_EQ(Ran(DemandCode::initialization),
            "yd"
            "ydw"
            "yd"
            "ydw"
            "ydw");
}

TEST_F(Driver, GivesUpAnIterationThatDoesNotSettle) {
  Evaluate(DemandCode::initialization);
  model.auxiliaries = [this](auto&) { block.iterationRequest = true; };
  values.time = 1.5;
  EXPECT_EQ(Evaluate(DemandCode::eventIteration), QiErr::failed);
  // After 25 passes that each ask for another, one more is run to report the failure. The replaced
  // auxiliaries write no w to the trace.
  EXPECT_EQ(std::ranges::count(trace, 'y'), 26);
  EXPECT_THAT(lines, ElementsAre("", "On the final iteration for restart conditions we get:", "",
                                 "ERROR: Finding consistent restart conditions failed at time:  1.5", ""));

  // Driven by the caller, the limit holds across the calls.
  EXPECT_EQ(Ran(DemandCode::eventIteration, Phase::firstPass), "yd");
  // The first pass above and these 24 make 25, and the next call must fail. The phase is checked
  // before each call because the driver has to leave it at furtherPass.
  for (int pass = 2; pass <= 25; ++pass) {
    ASSERT_EQ(block.evaluationPhase, Phase::furtherPass);
    EXPECT_EQ(Ran(DemandCode::eventIteration, Phase::furtherPass), "yd");
  }
  EXPECT_EQ(Evaluate(DemandCode::eventIteration, Phase::furtherPass), QiErr::failed);
}

TEST_F(Driver, ARuntimeErrorEndsOneEvaluationAndReleasesItsStorage) {
  Evaluate(DemandCode::initialization);
  // The error at time 0 cuts the evaluation short, so no d is traced. At time 1 the same amount of
  // storage is requested again and the evaluation must complete.
  model.outputs = [](auto& context) {
    RealAlloc(300'000);
    if (context.time == 0) runtimeError("no");
  };
  EXPECT_EQ(Evaluate(DemandCode::eventIndicators), QiErr::failed);
  EXPECT_EQ(trace, "");
  values.time = 1;
  EXPECT_EQ(Ran(DemandCode::eventIndicators), "dw");
}

TEST_F(Driver, HomotopyWalksFromTheSimplifiedToTheActualEquations) {
  // Steps of 0.1 are accepted, with 0.11 leaving room for rounding, and the simplified equations
  // at 0 always have a solution.
  EXPECT_EQ(InitializeWithHomotopy([](double from, double to) { return to == 0 || to - from < 0.11; }), QiErr::ok);
  EXPECT_THAT(lambdas, Pointwise(DoubleNear(1e-15), {0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0}));
  EXPECT_THAT(lines, ElementsAre("Trying to solve non-linear system using global homotopy-method."));
  EXPECT_FALSE(block.homotopyActive);
  EXPECT_EQ(block.homotopyLambda, 1);
}

TEST_F(Driver, HomotopyShortensItsStepAtAHardPlaceAndLengthensItAgain) {
  const auto hardAtFirst = [](double from, double to) { return to == 0 || to - from < (from < 0.01 ? 0.06 : 0.11); };
  EXPECT_EQ(InitializeWithHomotopy(hardAtFirst), QiErr::ok);
  EXPECT_THAT(lines, Contains("Error: reducing step size for homotopy.").Times(1));
  // The step to 0.1 fails and is halved. After seven steps of 0.05, up to 0.35, the step returns
  // to 0.1, and the last one is cut to 0.05 to land on 1.
  EXPECT_THAT(lambdas, Pointwise(DoubleNear(1e-15), {0.0, 0.1, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0.45, 0.55, 0.65,
                                                     0.75, 0.85, 0.95, 1.0}));
}

TEST_F(Driver, HomotopySaysWhereItFailed) {
  // With -1 even the simplified equations fail, with 0 no step away from them succeeds, and with
  // 0.33 the walk gets part of the way.
  const std::pair<double, const char*> cases[] = {
      {-1, "Error: could not solve simplified initialization"},
      {0, "Error: adaptive homotopy method could not start"},
      {0.33, "Error: adaptive homotopy method got stuck"},
  };
  for (const auto& [solvableUpTo, message] : cases) {
    // A fresh block keeps the failure of one case out of the next.
    block = InstanceDataBlock();
    EXPECT_EQ(InitializeWithHomotopy([&](double, double lambda) { return lambda <= solvableUpTo; }), QiErr::failed);
    EXPECT_THAT(lines.back(), StartsWith(message));
  }
}

TEST_F(Driver, ParksTheIndicatorsOfARelationThatIsNotInUse) {
  model.auxiliaries = [this](auto& context) {
    std::ranges::fill(context.eventIndicators, 0.0);
    // Each of the two relations has two indicators and crossingActive counts from 1, so relation 2
    // keeps its zeros while relation 1 is parked at 0.1.
    block.crossingActive[2] = true;
  };
  Evaluate(DemandCode::initialization);
  EXPECT_THAT(values.z, ElementsAre(0.1, 0.1, 0, 0));
}

TEST_F(Driver, InlineIntegrationHasAnEventOnlyWhenAnIndicatorHasCrossed) {
  model.auxiliaries = [](auto& context) { std::ranges::fill(context.eventIndicators, 1 - context.time); };
  setInlineIntegration(block, true);
  Evaluate(DemandCode::initialization);
  // The indicator is 0.5, then -0.5, then -1.5. Only the middle step changes its sign, and only
  // that step needs a second pass.
  for (const auto& [time, event] : {std::pair{0.5, false}, {1.5, true}, {2.5, false}}) {
    values.time = time;
    EXPECT_EQ(Ran(DemandCode::eventIteration), event ? "ydyd" : "yd") << time;
    EXPECT_EQ(getEventHandled(block), event) << time;
  }
}

TEST_F(Driver, CrossingPredictionShortensTheStepBeforeACrossing) {
  model.size.ncross = 1;
  model.derivatives = [](auto& context) { context.derivatives[0] = 1; };
  model.auxiliaries = [this](auto& context) {
    block.crossingActive[1] = true;
    // The indicator falls from 1.5 at time 0 to 0.5 at time 1, so at the same rate it reaches zero
    // at 1.5. The derivative of 1 makes the factor directly visible in xdot.
    std::ranges::fill(context.eventIndicators, 1.5 - context.time);
  };
  for (const auto prediction : {CrossingPrediction::scaleDerivatives, CrossingPrediction::publishFactor}) {
    terminalReset(block);
    block.solverIntBlock.crossingPrediction = prediction;
    values.time = 0;
    Evaluate(DemandCode::initialization);
    values.time = 1;
    Evaluate(DemandCode::eventIndicators);
    // Half a step to the zero, and a fifth beyond.
    EXPECT_DOUBLE_EQ(block.solverRealBlock.stepFactor, 0.7);
    EXPECT_DOUBLE_EQ(values.xdot[0], prediction == CrossingPrediction::scaleDerivatives ? 0.7 : 1);
  }
}

TEST_F(Driver, ReportsItsPassesOnRequest) {
  Evaluate(DemandCode::initialization);
  block.solverIntBlock.flags.reportRestarts = true;
  // Asking again in the first iteration only gives two passes, yet the notice is printed once.
  model.auxiliaries = [this](auto&) { block.iterationRequest = block.restartIteration == 1; };
  EXPECT_EQ(Ran(DemandCode::eventIteration), "ydyd");
  EXPECT_THAT(lines,
              ElementsAre("Iterating to find consistent restart conditions.", "      during event at Time :  0"));
}

TEST(ModelServices, AJacobianRequestNotesWhetherItCameWithAStatus) {
  InstanceDataBlock block;
  int status = 1;
  setJacobianMatricesEx(block, {.jacobianStates = 4}, &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(block.jacobianRequest.jacobianStatusGiven && block.jacobianRequest.jacobianStates == 4);
  // A new request replaces the old one whole, so the 4 states are forgotten too.
  setJacobianMatrices(block, {});
  EXPECT_FALSE(block.jacobianRequest.jacobianStatusGiven || block.jacobianRequest.jacobianStates != 0);
}

TEST(ModelServices, TheOwnLibraryOfAProgramIsTheProgram) {
  EXPECT_THAT(ownLibraryPath(), testing::EndsWith("/corvath_evaluation_test"));
}

TEST(TwoMasses, StartValuesGiveTheWorkedForces) {
  const Model& model = two_masses::TheModel();
  ModelValues values(model.modelDimensions(), std::pmr::get_default_resource());
  fillStartValues(model, {.parameters = values.p});
  // Only the parameters were handed over, so the states must still be untouched. They are filled
  // separately, before the evaluation that reads them.
  EXPECT_THAT(values.x, Each(0));
  fillStartValues(model, {.states = values.x});

  ASSERT_EQ(modelBlock(model, values, DemandCode::initialization), QiErr::ok);
  EXPECT_THAT(values.y, ElementsAre(1, 0, 0, 0, -101));
  EXPECT_THAT(values.xdot, ElementsAre(0, -102, 0, 101));
}

TEST(TwoMasses, StartValuesNeverOverwriteTheResultWritersLiveStates) {
  std::array states{5.0, 6.0, 7.0, 8.0};
  const ResultFileBlock resultBlock{};
  // Passing a result block is what holds the start values back here.
  fillStartValuesEx(two_masses::TheModel(), {.states = states}, &resultBlock);
  EXPECT_THAT(states, ElementsAre(5, 6, 7, 8));
}

}  // namespace
}  // namespace corvath
