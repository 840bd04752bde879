// Steps and events.
#include <cmath>

#include "corvath/fmi/fmu_state.hpp"
#include "corvath/fmi/model_exchange.hpp"
#include "corvath/fmi/termination.hpp"
#include "corvath/support/runtime/messages.hpp"
#include "corvath/support/runtime/time_events.hpp"
#include "tests/corvath/fmi/instance_fixture.hpp"

namespace corvath {
namespace {

using testing::DoubleNear;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pointwise;

// The helper functions install model hooks that append to events the time at which the model
// handled an event, so a test compares that list with the times it expects. The hooks capture
// this, and the model keeps them until they are replaced.
class Events : public WithInstance {
 protected:
  // x' = 1, until a test says otherwise.
  Events() {
    model.size = {.nx = 1};
    model.derivatives = [](auto& context) { context.derivatives[0] = 1; };
  }

  // Dropped from 1 m, it keeps 0.7 of its speed.
  void BouncingBall() {
    model.size = {.nx = 2, .nrel = 1};
    model.startStates = {1, 0};
    model.derivatives = [](auto& context) {
      context.derivatives[0] = context.states[1];
      context.derivatives[1] = -gravity;
    };
    // The bounce is carried out only in an event evaluation. In the other evaluations the hook
    // just reports the height, so that trial points of the integrator leave the states alone.
    model.auxiliaries = [this](auto& context) {
      double &height = context.states[0], &velocity = context.states[1];
      context.block.crossingActive[1] = true;
      // Without the test on the velocity, the further pass requested below would reverse the ball
      // again. At -10 m/s the first pass gives 7 m/s, the second finds the ball rising and changes
      // nothing, and the iteration ends.
      if (context.block.eventEvaluation && height <= 0 && velocity < 0) {
        events.push_back(context.time);
        velocity *= -0.7;
        context.block.iterationRequest = true;
      }
      // A single relation has two event indicators here, as the Model Exchange test below reads
      // back, and both get the height.
      std::ranges::fill(context.eventIndicators, height);
    };
  }

  // Each tick of a clock adds 10 to x.
  void Clock(double start, double interval) {
    model.auxiliaries = [=, this](auto& context) {
      InstanceDataBlock& block = context.block;
      if (modelSample(block, context.time, {start, interval, 0}, block.initialCall, block.eventEvaluation)) {
        events.push_back(context.time);
        // The jump makes a tick that is missed or handled twice visible in x as well as in the
        // list of events.
        context.states[0] += 10;
      }
    };
  }

  // Asks for one event, at the end of whichever step takes x beyond 1.
  void StepEvent() {
    // The request is raised in an ordinary evaluation and answered in the event evaluation that
    // follows. Once events holds a time, the hook asks for nothing more.
    model.derivatives = [this](auto& context) {
      context.derivatives[0] = 1;
      if (context.states[0] <= 1 || !events.empty()) return;
      if (context.block.eventEvaluation) {
        events.push_back(context.time);
      } else {
        context.block.solverIntBlock.stepEventRequested = true;
      }
    };
  }

  static constexpr double gravity = 9.81;
  std::vector<double> events;
};

TEST_F(Events, ABallBouncesAtItsKnownTimesWhateverTheCommunicationStep) {
  // Time to fall 1 m from rest, sqrt(2h / g), about 0.4515 s.
  const double fall = std::sqrt(2 / gravity);
  // Each bounce keeps 0.7 of the speed, so the flight after it lasts 2 * 0.7 = 1.4 falls, then 2 *
  // 0.49 and 2 * 0.343. That puts the impacts at about 0.452, 1.084, 1.526 and 1.836 s. The next
  // one would come at about 2.053 s, after the end of the run.
  const std::vector impacts = {fall, fall * 2.4, fall * (2.4 + 2 * 0.49), fall * (2.4 + 2 * 0.49 + 2 * 0.343)};
  BouncingBall();
  // A single step of 2 s contains all four impacts, while with 2000 steps of 1 ms most steps
  // contain none.
  for (const int steps : {1, 7, 2000}) {
    events.clear();
    Initialize();
    for (int step = 1; step <= steps; ++step) {
      // The end is computed from the step number instead of being summed up, so rounding does not
      // build up and the last step ends at exactly 2.
      ASSERT_EQ(StepTo(2.0 * step / steps), fmi2OK) << TakeLog();
      // CVODE finds an impact long before the master gets there.
      ASSERT_TRUE(events.empty() || events.back() <= instance->time);
      ASSERT_GE(instance->x[0], 0);
    }
    EXPECT_THAT(events, Pointwise(DoubleNear(1e-6), impacts)) << steps << " steps";
    EXPECT_EQ(TakeLog(), "");
  }
}

TEST_F(Events, ATimeEventIsHandledOnceBeItInsideAStepOrAtItsEnd) {
  Clock(0.25, 0.25);
  Initialize();
  ASSERT_EQ(StepTo(0.5), fmi2OK);
  // The tick at 0.25 lies inside the step and the one at 0.5 falls on its end. Both belong to this
  // step.
  EXPECT_THAT(events, ElementsAre(0.25, 0.5));
  // A step of length zero at the time of a tick must not handle that tick again.
  ASSERT_EQ(StepTo(0.5), fmi2OK);
  ASSERT_EQ(StepTo(0.8), fmi2OK);
  EXPECT_THAT(events, ElementsAre(0.25, 0.5, 0.75));
  // Three ticks of 10 and 0.8 s at slope 1.
  EXPECT_NEAR(instance->x[0], 30.8, 1e-9);
}

TEST_F(Events, AStateThatALaterPassOfTheInitializationMovesIsIntegratedFromThere) {
  model.auxiliaries = [](auto& context) {
    // The first initialization call leaves x alone and a later pass moves it to 10. An integrator
    // started with the value from before that pass would end at 1 instead of 10 + 1 = 11.
    if (context.demand == DemandCode::initialization && !context.block.initialCall) context.states[0] = 10;
  };
  Initialize();
  ASSERT_EQ(StepTo(1), fmi2OK);
  EXPECT_NEAR(instance->x[0], 11, 1e-9);
}

TEST_F(Events, AStepEndsEvenIfTheTimeEventAtItsEndStaysPending) {
  model.auxiliaries = [this](auto& context) {
    if (context.demand == DemandCode::eventIteration) events.push_back(context.time);
    // Each event evaluation schedules time 1 again, so at time 1 an event is still due after it
    // has been handled. The step must accept that after one iteration instead of repeating it
    // without end.
    if (context.block.eventEvaluation) setNextTimeEvent(1, context.block);
  };
  Initialize();
  ASSERT_EQ(StepTo(1), fmi2OK);
  EXPECT_THAT(events, ElementsAre(1));
}

TEST_F(Events, AStepEventComesAtTheEndOfTheIntegratorsStep) {
  StepEvent();
  Initialize();
  ASSERT_EQ(StepTo(1000), fmi2OK);
  // x equals the time here. Which internal step passes 1, and where it ends, is the solver's
  // choice, so only a range can be checked. The upper bound shows that the event did not wait for
  // the communication point.
  EXPECT_THAT(events, ElementsAre(testing::AllOf(testing::Gt(1), testing::Lt(1000))));
  // Stopping for the event must not disturb the solution, so x still equals the time at the end.
  EXPECT_NEAR(instance->x[0], 1000, 1e-7);
}

TEST_F(Events, AStepEventBeyondTheCommunicationPointComesAtThatPoint) {
  StepEvent();
  Initialize();
  // The fixture creates its instances with logging off, and the message looked for below has
  // status 0, which is fmi2OK.
  instance->logger.SetLoggingOn(true);
  ASSERT_EQ(StepTo(1.0001), fmi2OK);
  // x passes 1 only 0.0001 before the end of the step. The event is handled at the communication
  // point itself, not at a later time that the integrator may have reached.
  EXPECT_THAT(events, ElementsAre(1.0001));
  EXPECT_THAT(TakeLog(), HasSubstr("0 Internal step too small at t = 1.000100, setting initial step size explicitly"));
  ASSERT_EQ(StepTo(2), fmi2OK);
  EXPECT_NEAR(instance->x[0], 2, 1e-9);
}

// The first run is left with a forced initial step, which the second must not inherit.
TEST_F(Events, RunsFromOneStateAreTheSameAfterAStartThatWasTooClose) {
  model.startStates = {1};
  model.derivatives = [](auto& context) { context.derivatives[0] = -context.states[0]; };
  Initialize();
  fmi2FMUstate state = nullptr;
  // Taken before the first step, so both runs start at time 0 with x = 1.
  fmiGetFMUstate(*instance, state);
  std::vector<double> results;
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(fmiSetFMUstate(*instance, state), fmi2OK);
    // The second step has length zero and the third is a single rounding unit, 2^-52 or about
    // 2.2e-16. That is too short for CVODE to start on, yet the step has to succeed, and the last
    // step has to go on from there.
    for (const double end : {1.0, 1.0, std::nextafter(1.0, 2), 2.0}) ASSERT_EQ(StepTo(end), fmi2OK);
    EXPECT_THAT(TakeLog(), HasSubstr("CV_TOO_CLOSE"));
    results.push_back(instance->x[0]);
  }
  // Compared exactly: the same state and the same steps must give the same bits, so anything left
  // over from the first run would show.
  EXPECT_EQ(results[0], results[1]);
  fmiFreeFMUstate(*instance, &state);
}

TEST_F(Events, AnInputRampsThroughOneStepAndThenStandsStill) {
  const fmi2ValueReference input = Reference(VariableCategory::input);
  model.size.nu = 1;
  model.derivatives = [](auto& context) { context.derivatives[0] = context.inputs[0]; };
  // Gives the input a slope of 2 per second, with the order of the derivative left to the caller
  // so that refused orders can be tried too.
  const auto setSlope = [&](fmi2ValueReference reference, int order) {
    return fmiSetRealInputDerivatives(*instance, {&reference, 1}, {&order, 1}, std::array{2.0});
  };
  Initialize();
  ASSERT_EQ(StepTo(1), fmi2OK);  // at rest, so that CVODE runs far ahead

  // From time 1 the input is 2(t - 1), so it reaches 2 at time 2 and x gains 1. A solution that
  // CVODE had computed ahead with the input at rest would leave x at 0.
  ASSERT_EQ(setSlope(input, 1), fmi2OK);
  ASSERT_EQ(StepTo(2), fmi2OK);
  EXPECT_NEAR(instance->x[0], 1, 1e-8);
  // The slope lasted for one step only. The input stays at 2, which adds 2 to x.
  ASSERT_EQ(StepTo(3), fmi2OK);
  EXPECT_EQ(Get(input), 2);
  EXPECT_NEAR(instance->x[0], 3, 1e-8);

  ASSERT_EQ(setSlope(input, 1), fmi2OK);
  // A value set after the slope is where the ramp begins: 10 + 2(t - 3) adds 10 + 1 to x, from 3
  // to 14.
  Set(input, 10);
  ASSERT_EQ(StepTo(4), fmi2OK);
  EXPECT_NEAR(instance->x[0], 14, 1e-8);

  EXPECT_EQ(setSlope(input, 2), fmi2Warning);
  EXPECT_EQ(setSlope(input + 1, 1), fmi2Warning);
  EXPECT_EQ(TakeLog(),
            "1 fmiSetRealInputDerivatives: derivative order 2 is not supported\n"
            "1 fmiSetRealInputDerivatives: variable is not input\n");
  // Input derivatives belong to Co-Simulation, so an instance for Model Exchange refuses even
  // order 1.
  Initialize(fmi2ModelExchange);
  EXPECT_EQ(setSlope(input, 1), fmi2Warning);
}

TEST_F(Events, AModelWithoutStatesStillHasItsEvents) {
  // nx stays at zero, so the crossing at 0.3 has to be found from the time alone.
  model.size = {.nrel = 1};
  model.derivatives = ScriptedModel::Nothing;
  model.auxiliaries = [this](auto& context) {
    context.block.crossingActive[1] = true;
    std::ranges::fill(context.eventIndicators, context.time - 0.3);
    if (context.demand == DemandCode::eventIteration) events.push_back(context.time);
  };
  Initialize();
  ASSERT_EQ(StepTo(1), fmi2OK);
  EXPECT_THAT(events, ElementsAre(DoubleNear(0.3, 1e-9)));

  // In Model Exchange it goes from event to event without being told of the modes.
  events.clear();
  Initialize(fmi2ModelExchange);
  fmi2EventInfo info{};
  ASSERT_EQ(fmiNewDiscreteStates(*instance, info), fmi2OK);
  ASSERT_EQ(fmiSetTime(*instance, 2), fmi2OK);
  ASSERT_EQ(fmiNewDiscreteStates(*instance, info), fmi2OK);
  // One pass at time 0 and one at time 2, although the master never left event mode in between.
  EXPECT_THAT(events, ElementsAre(0, 2));
}

TEST_F(Events, TheModelMayEndTheSimulation) {
  model.auxiliaries = [](auto& context) {
    if (context.block.eventEvaluation) {
      // The first event evaluation schedules the event at 0.5, and the evaluation there ends the
      // simulation.
      context.time < 0.5 ? setNextTimeEvent(0.5, context.block) : modelTerminate("done");
    }
  };
  Initialize();
  // Kept from before the end, so that the run can be taken up again below.
  fmi2FMUstate before = nullptr;
  fmiGetFMUstate(*instance, before);
  // The step cannot reach 1. It is discarded, and the instance stays at 0.5, where the model
  // ended.
  EXPECT_EQ(StepTo(1), fmi2Discard);
  EXPECT_EQ(instance->time, 0.5);
  EXPECT_EQ(fmiEnterInitializationMode(*instance), fmi2Warning);
  fmi2Boolean terminated = fmi2False;
  fmiGetBooleanStatus(*instance, fmi2Terminated, terminated);
  EXPECT_TRUE(terminated);
  EXPECT_EQ(StepTo(1), fmi2Warning);

  // Restoring the earlier state also undoes the termination, so stepping is allowed again. The
  // step to 0.25 stops short of the event.
  fmiSetFMUstate(*instance, before);
  EXPECT_EQ(StepTo(0.25), fmi2OK);
  fmiFreeFMUstate(*instance, &before);

  Initialize(fmi2ModelExchange);
  fmi2EventInfo info{};
  // A start time of 0.5 makes the first event iteration end the simulation. In Model Exchange this
  // is not a failure: the call returns fmi2OK and reports the end in info.
  fmiSetupExperiment(*instance, false, 0, 0.5, std::nullopt);
  EXPECT_EQ(fmiNewDiscreteStates(*instance, info), fmi2OK);
  EXPECT_TRUE(info.terminateSimulation);
  EXPECT_EQ(fmiTerminate(*instance), fmi2OK);
}

TEST_F(Events, CvodeGetsRoundARuntimeErrorButNoOtherFailure) {
  for (const QiErr failure : {QiErr::failed, QiErr::stopped}) {
    // The flag lives in the mutable lambda, so the model fails in just one evaluation after 0.5
    // and works when it is tried again. Assigning a new lambda for the next code resets it.
    model.derivatives = [failure, failed = false](auto& context) mutable {
      context.derivatives[0] = 1;
      if (context.time > 0.5 && !std::exchange(failed, true)) context.block.errorCode = failure;
    };
    Initialize();
    const bool recoverable = failure == QiErr::failed;
    EXPECT_EQ(StepTo(1), recoverable ? fmi2OK : fmi2Error);
    EXPECT_EQ(instance->mode, recoverable ? modeContinuousTime : modeTerminated);
    // The integrator is kept after a failure it got round and given up together with a terminated
    // instance.
    EXPECT_EQ(instance->cvodeDriver.has_value(), recoverable);
    EXPECT_THAT(TakeLog(), HasSubstr("3 fmiGetDerivatives: modelBlock failed"));
  }
}

TEST_F(Events, AFailureAtARootTerminatesTheInstance) {
  model.size.nrel = 1;
  // The first case fails while the root at 0.3 is being searched for, the second while the event
  // there is handled.
  for (const DemandCode failing : {DemandCode::eventIndicators, DemandCode::eventIteration}) {
    model.auxiliaries = [failing](auto& context) {
      std::ranges::fill(context.eventIndicators, context.time - 0.3);
      // The limit of 0.2 lets the initialization and the start of the step succeed.
      if (context.demand == failing && context.time > 0.2) modelStop();
    };
    Initialize();
    EXPECT_EQ(StepTo(1), fmi2Error);
    EXPECT_EQ(instance->mode, modeTerminated);
    EXPECT_THAT(TakeLog(), HasSubstr("3 fmiDoStep: integration_step failed"));
  }
}

TEST_F(Events, AMasterDrivesTheEventIterationInModelExchange) {
  BouncingBall();
  Initialize(fmi2ModelExchange);
  // The -1 is a marker: as long as no next event time is defined, the field must be left as it
  // was.
  fmi2EventInfo info{.nextEventTime = -1};
  ASSERT_EQ(fmiNewDiscreteStates(*instance, info), fmi2OK);
  ASSERT_EQ(fmiEnterContinuousTimeMode(*instance), fmi2OK);
  // The ball is placed just below the floor, falling at 10 m/s, so that the next event iteration
  // makes it bounce.
  fmiSetContinuousStates(*instance, std::array{-1e-9, -10.0});
  std::array<double, 2> indicators;
  ASSERT_EQ(fmiGetEventIndicators(*instance, indicators), fmi2OK);
  EXPECT_THAT(indicators, ElementsAre(-1e-9, -1e-9));

  ASSERT_EQ(fmiEnterEventMode(*instance), fmi2OK);
  ASSERT_EQ(fmiNewDiscreteStates(*instance, info), fmi2OK);
  EXPECT_TRUE(info.newDiscreteStatesNeeded && info.valuesOfContinuousStatesChanged);
  // While another pass is needed, the instance refuses to leave event mode. The second pass finds
  // the ball rising and changes nothing, and then the mode can be left.
  EXPECT_EQ(fmiEnterContinuousTimeMode(*instance), fmi2Warning);
  ASSERT_EQ(fmiNewDiscreteStates(*instance, info), fmi2OK);
  EXPECT_FALSE(info.newDiscreteStatesNeeded || info.valuesOfContinuousStatesChanged || info.nextEventTimeDefined);
  EXPECT_EQ(info.nextEventTime, -1);
  EXPECT_EQ(instance->x[1], 7);
  EXPECT_EQ(fmiEnterContinuousTimeMode(*instance), fmi2OK);
}

TEST_F(Events, AValueSetInEventModeGoesThroughTheEquationsBeforeTheNextPass) {
  std::vector<EvaluationPhase> phases;
  Initialize(fmi2ModelExchange);
  // Installed after the initialization, so that only passes from here on are recorded.
  model.auxiliaries = [&](auto& context) {
    phases.push_back(context.block.evaluationPhase);
    if (context.states[0] == 3) runtimeError("no");
  };
  fmi2EventInfo info{};
  for (const double x : {1, 2, 2, 3}) {
    Set(Reference(VariableCategory::state), x);
    EXPECT_EQ(fmiNewDiscreteStates(*instance, info), x == 3 ? fmi2Error : fmi2OK);
  }
  using enum EvaluationPhase;
  // The value 1 goes straight into the first pass. The first 2 is a change, so a plain evaluation
  // precedes its further pass, while the second 2 changes nothing and needs just the pass. The 3
  // fails in its plain evaluation, and no pass follows.
  EXPECT_THAT(phases, ElementsAre(firstPass, plain, furtherPass, furtherPass, plain));
  EXPECT_THAT(TakeLog(), HasSubstr("3 fmiNewDiscreteStates: modelBlock failed, QiErr = 1"));
  EXPECT_EQ(instance->mode, modeTerminated);
}

TEST_F(Events, LeavingModelExchangeInitializationMarksAFirstIterationWhateverItsResult) {
  model.auxiliaries = [](auto& context) {
    if (context.block.evaluationPhase == EvaluationPhase::leavingInitialization) runtimeError("no");
  };
  // Stops short of leaving initialization, because the failure of that call is what is tested.
  EnterInitialization(fmi2ModelExchange);
  EXPECT_EQ(fmiExitInitializationMode(*instance), fmi2Error);
  EXPECT_EQ(instance->mode, modeTerminated);
  EXPECT_TRUE(instance->firstEventIteration);

  // Refused after an event iteration has used the mark up: the next iteration still begins as a first one.
  model.auxiliaries = ScriptedModel::Nothing;
  Initialize(fmi2ModelExchange);
  fmi2EventInfo info{};
  ASSERT_EQ(fmiNewDiscreteStates(*instance, info), fmi2OK);
  ASSERT_FALSE(instance->firstEventIteration);
  EXPECT_EQ(fmiExitInitializationMode(*instance), fmi2Warning);
  EXPECT_TRUE(instance->firstEventIteration);
  std::vector<EvaluationPhase> phases;
  model.auxiliaries = [&](auto& context) { phases.push_back(context.block.evaluationPhase); };
  ASSERT_EQ(fmiNewDiscreteStates(*instance, info), fmi2OK);
  EXPECT_THAT(phases, ElementsAre(EvaluationPhase::firstPass));
}

TEST_F(Events, ModelExchangeAnnouncesTimeAndStepEvents) {
  // StepEvent uses the derivatives hook and Clock the auxiliaries hook, so the two can be
  // combined.
  StepEvent();
  Clock(0.25, 1);
  Initialize(fmi2ModelExchange);
  fmi2EventInfo info{};
  fmiNewDiscreteStates(*instance, info);
  EXPECT_TRUE(info.nextEventTimeDefined);
  EXPECT_EQ(info.nextEventTime, 0.25);

  fmiEnterContinuousTimeMode(*instance);
  for (double x : {0.5, 1.5}) {
    fmiSetContinuousStates(*instance, {&x, 1});
    // The value does not matter. Reading it makes the model evaluate with the new x, and only such
    // an evaluation can raise the step event that the next call reports.
    Get(Reference(VariableCategory::derivative, 0, 2));
    fmi2Boolean enterEventMode, terminate;
    fmiCompletedIntegratorStep(*instance, true, enterEventMode, terminate);
    EXPECT_EQ(enterEventMode, x > 1);
  }
}

}  // namespace
}  // namespace corvath
