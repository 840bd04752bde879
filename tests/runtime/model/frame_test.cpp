/*
 * Runs a small tank model through the framework that turns constant tables and a network class
 * into a model that can be evaluated. The tables supply parameters, variables, states and ports;
 * the network checks its parameters at the start of a run and then computes variables and
 * derivatives in each evaluation. A call flag goes into an evaluation and comes back, possibly
 * changed, to tell whether a discontinuity was met. Variants of the tank, each with one rule
 * broken, show how binding, starting or evaluating is refused. The remaining tests share a fixture
 * with a started tank.
 */
#include "runtime/model/frame.hpp"

#include <cmath>
#include <utility>

#include "runtime/core/exit.hpp"
#include "runtime/core/global_params.hpp"
#include "runtime/core/limits.hpp"
#include "runtime/model/parameter_check.hpp"
#include "tests/runtime/model/model_fixture.hpp"

namespace qel {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// level' = min(gain · inflow, capacity), and the level cannot go below the floor. A timer goes off at `alarm`.
constexpr Parameter valveParameters[] = {
    {ParamType::real, "gain", "gain", "", "2 * scale"},
    {ParamType::integer, "fault", "flag that the valve raises", "", "0"},
    {ParamType::real, "capacity", "capacity", "m**3/s", "10"},
};
constexpr Parameter timerParameters[] = {{ParamType::real, "alarm", "alarm time", "s", "100"}};

constexpr Instance timer{{"TIMER", timerParameters}, 1, "timer"};
constexpr Instance valve{{"VALVE", valveParameters}, 3, "valve"};
constexpr Instance instances[] = {timer, valve};
// Replaces the timer's default alarm of 100. The gain follows from the global parameter below: 2 *
// 1.5 = 3.
constexpr ParameterValue parameterValues[] = {{timer, "alarm", "5"}};
constexpr GlobalParameter globalParameters[] = {{"scale", "1.5"}};
// Positions in the parameter registry, in the order of the tables: the timer's parameter, the
// valve's three, then the preset variable and the initial value of the state. Reordering a table
// means reordering this too.
enum Entry : int { alarmEntry, gainEntry, faultEntry, capacityEntry, floorEntry, levelEntry };

enum VariableIndex : int { inflow, demand, level, floorLevel, seenTime };
// Each row begins with its own index and stands at that position. The trailing number is the
// Param_Id that appears in the variable strings.
constexpr Variable variables[] = {
    {inflow, unitInterface, "inflow", "inflow", "", 7},
    {demand, valve, "q", "demanded flow", "m**3/s", 8},
    {level, valve, "h", "level", "m", 9},
    {floorLevel, valve, "floor", "lowest level", "m", 10},
    Hidden(seenTime, 11, false),
};
constexpr PresetVariable fixedVariables[] = {{floorLevel, "-1"}};
enum StateIndex : int { levelState };
constexpr StateVariable states[] = {{levelState, level, "0.25"}};
constexpr Port inputs[] = {{"inflow", inflow}};
constexpr Port outputs[] = {{"demand", demand}};

struct Timer : Component<timerParameters> {
  using Component::Component;
  double alarm() const { return Real("alarm"); }
};

struct Valve : Component<valveParameters> {
  using Component::Component;
  double gain() const { return Real("gain"); }
  double capacity() const { return Real("capacity"); }
  int fault() const { return Integer("fault"); }
  // Remembers which side of the minimum was last chosen, so that a locked evaluation can stay on
  // it. ModelResetStores clears it.
  int branch = 0;
};

// The network behind most definitions here. Its Evaluate is a template because it serves full
// evaluations as well as the PartialFrame of Recompute; a template cannot be virtual, which
// matters to the classes derived from it.
class Tank : public Network {
 public:
  using Network::Network;

  void Initialize(GlobalSystem&) {
    // The check has to be made even with nothing to test: a run does not start while a listed
    // instance with parameters is unchecked.
    ParameterCheck(timer_).Conclude();  // any alarm will do
    ParameterCheck check(valve_);
    check.FailIf(valve_.capacity() <= 0, "capacity is %g\n", valve_.capacity());
    check.RequireRange(valve_.fault(), -1, 9, "fault");
    // Failures are only collected until here, so a wrong capacity and a wrong fault are both
    // printed before the run ends.
    check.Conclude();
  }

  template <class Frame>
  void Evaluate(Frame& frame) {
    frame.Assign(seenTime, frame.evaluation.time);
    frame.Block(timer, [&] { frame.evaluation.discontinuity().ReportTimeDiscon(timer_.alarm()); });
    // The demand must be set before the valve's block reads it. Assign also applies a pending
    // perturbation of the variable, which a plain write to v would leave out.
    frame.Assign(demand, valve_.gain() * v[inflow]);
    // The block ties what happens inside it to the valve: messages about a discontinuity or a
    // panic request then begin with its type and number.
    frame.Block(valve, [&] {
      // While the branch is locked, the derivative follows the side chosen earlier even if the
      // other is now smaller. With a gain of 3 and an inflow of 4 it can therefore be 12 despite
      // the capacity of 10.
      frame.derivatives[levelState] =
          LockedMin(frame.evaluation.discontinuity(), v[demand], valve_.capacity(), valve_.branch);
      // Raises the variable, not the state. Whether the state follows depends on the call flag: a
      // free evaluation takes the new level over, a locked one does not.
      v[level] = std::fmax(v[level], v[floorLevel]);
      // A positive fault is passed on unchanged as a call flag, and a negative one asks for a
      // smaller step, so tests can provoke either by setting one integer parameter.
      if (valve_.fault() > 0) frame.evaluation.discontinuity().SetSubmodelDisconFlag(CallFlag{valve_.fault()});
      if (valve_.fault() < 0) frame.evaluation.discontinuity().RequestPanicStepReduction();
    });
  }

  // Ignores which state has changed and computes the whole network again, which gives the same
  // values as a partial calculation at more cost.
  void Recompute(PartialFrame& frame, int) { Evaluate(frame); }

 private:
  Timer timer_{Bind<timer>()};
  Valve valve_{Bind<valve>()};
};

// The definition names itself in its last field. That works because it has static storage, so the
// template can refer to it before its initialisation is complete.
constexpr ModelDefinition tank{.name = "Tank",
                               .instances = instances,
                               .parameterValues = parameterValues,
                               .globalParameters = globalParameters,
                               .variables = variables,
                               .fixedVariables = fixedVariables,
                               .states = states,
                               .inputs = inputs,
                               .outputs = outputs,
                               .make = MakeModel<Tank, tank>};

// The tank, with an Initialize that leaves out both checks.
struct UncheckedTank : Tank {
  using Tank::Tank;
  void Initialize(GlobalSystem&) {}
};
// Name and factory are replaced together because the factory is tied to one definition: a copy
// that kept the old one would build its model from the tables of the original tank.
constexpr ModelDefinition WithNetwork(ModelDefinition tables, const char* name, std::unique_ptr<Model> (*make)()) {
  tables.name = name;
  tables.make = make;
  return tables;
}
constexpr ModelDefinition uncheckedTank = WithNetwork(tank, "UncheckedTank", MakeModel<UncheckedTank, uncheckedTank>);

// The tank, whose first start checks both and then fails, as a later component's _init would, and whose later starts
// check nothing.
struct FailingOnceTank : Tank {
  using Tank::Tank;
  void Initialize(GlobalSystem& system) {
    // The exchange returns true only the first time. Later starts leave here, before any check,
    // which relies on the same network object serving every start of the model.
    if (!std::exchange(first, false)) return;
    Tank::Initialize(system);
    SystemExit(1);
  }
  bool first = true;
};
constexpr ModelDefinition failingOnceTank =
    WithNetwork(tank, "FailingOnceTank", MakeModel<FailingOnceTank, failingOnceTank>);

// The tank, whose network has a second state that its states[] does not list, and writes its derivative.
enum OverreachingStateIndex : int { listedState, unlistedState };
struct OverreachingTank : Tank {
  using Tank::Tank;
  template <class Frame>
  void Evaluate(Frame& frame) {
    Tank::Evaluate(frame);
    frame.Block(valve, [&] { frame.derivatives[unlistedState] = v[demand]; });
  }
  // Has to be repeated although it reads like the tank's: Tank::Recompute calls Tank::Evaluate, so
  // a partial calculation would otherwise never write the unlisted derivative.
  void Recompute(PartialFrame& frame, int) { Evaluate(frame); }
};
constexpr ModelDefinition overreachingTank =
    WithNetwork(tank, "OverreachingTank", MakeModel<OverreachingTank, overreachingTank>);

// The tank, whose Initialize takes the initial value of the state that its states[] does not list.
struct EarlyOverreachingTank : Tank {
  using Tank::Tank;
  void Initialize(GlobalSystem& system) {
    Tank::Initialize(system);
    // Index 1 lies beyond the single listed state, so the start must end here, before any
    // evaluation.
    initialValue = States(system)[unlistedState];
  }
  double initialValue = 0;
};
constexpr ModelDefinition earlyOverreachingTank =
    WithNetwork(tank, "EarlyOverreachingTank", MakeModel<EarlyOverreachingTank, earlyOverreachingTank>);

// The tank's network on tables without states, so that it writes the placeholder's derivative.
constexpr ModelDefinition WithoutStates(ModelDefinition tables) {
  tables.states = {};
  return tables;
}
constexpr ModelDefinition statelessTank =
    WithNetwork(WithoutStates(tank), "StatelessTank", MakeModel<Tank, statelessTank>);

// The timer has parameters, but is not listed, so it would have none of its own to read.
constexpr Instance valveOnly[] = {valve};
// Needs neither states nor ports, since making the model already fails when the timer is bound.
constexpr ModelDefinition forgetfulTank{
    .name = "ForgetfulTank", .instances = valveOnly, .variables = variables, .make = MakeModel<Tank, forgetfulTank>};

// A test gets its own started model from this fixture, so parameters, inputs and branches changed
// by one test do not reach the next.
struct FrameTest : testing::Test, TestModel {
  FrameTest() : TestModel(tank) { system->discontinuity.BeginDisconStep(0, 100); }

  std::string LastMessage() const { return FormatDisconMessage(system->discontinuity.messages.recorded().back()); }
};

TEST_F(FrameTest, TheTablesGiveTheRegistryAndTheVariableStrings) {
  // 5 is the value given for the instance, 3 comes from the global parameter and 10 is the
  // default. The valve's fault is missing because it is an integer.
  EXPECT_THAT(model->parameters().reals(), ElementsAre(5, 3, 10));
  EXPECT_EQ(system->variables[floorLevel], -1);
  EXPECT_THAT(system->states, ElementsAre(0.25));
  EXPECT_THAT(system->fixedVariables, ElementsAre(floorLevel));

  const std::vector<std::string> info = model->GetVariableInfoTable();
  // Visible variables begin with 1 and hidden ones with 0. The unit appears in brackets only where
  // the table gives one, which is why the inflow has none.
  EXPECT_EQ(info[inflow], "1 expseu instance 1 inflow Param_Id=7 Data_Path=inflow@expseu_");
  EXPECT_EQ(info[level], "1 VALVE instance 3 level [m] Param_Id=9 Data_Path=h@valve");
  EXPECT_EQ(info[seenTime], "0 HIDDEN Param_Id=11");
}

TEST(FramedModel, RefusesToBindAnInstanceWithParametersThatTheTablesDoNotList) {
  EXPECT_THAT([] { forgetfulTank.make(); },
              testing::ThrowsMessage<std::logic_error>(
                  "ForgetfulTank binds TIMER instance 1 (timer), which has parameters but is not in its instances[]"));
}

TEST(FramedModel, RefusesEveryRunThatLeavesTheParametersOfAnInstanceUnchecked) {
  TestModel unchecked(uncheckedTank, Revision::newer, TestModel::unstarted);
  // The second start must be refused with the same full text, so a refusal may not count as a
  // check. Both instances are named before the program ends.
  for (int run = 0; run < 2; ++run) {
    EXPECT_THROW(unchecked.StartRun(), FatalExit);
    EXPECT_EQ(unchecked.printed.TakeErrors(),
              "\nNo _init has checked the parameters of TIMER instance 1 (timer): the network's Initialize must call "
              "its _init, which checks them with a ParameterCheck.\n"
              "\nNo _init has checked the parameters of VALVE instance 3 (valve): the network's Initialize must call "
              "its _init, which checks them with a ParameterCheck.\n"
              "Terminating the program.\n")
        << "run " << run;
  }
}

TEST(FramedModel, AStartThatFailedLeavesNoCheckForTheNext) {
  TestModel tank(failingOnceTank, Revision::newer, TestModel::unstarted);
  EXPECT_THROW(tank.StartRun(), FatalExit);
  tank.printed.TakeErrors();
  // The first start did check both instances before it failed. If those checks were still
  // remembered, this start, which makes none, would be accepted.
  EXPECT_THROW(tank.StartRun(), FatalExit);
  EXPECT_THAT(tank.printed.TakeErrors(), testing::AllOf(testing::HasSubstr("parameters of TIMER instance 1 (timer)"),
                                                        testing::HasSubstr("parameters of VALVE instance 3 (valve)")));
}

TEST(FramedModel, EndsTheRunOfANetworkThatWritesTheDerivativeOfAStateThatItsDefinitionDoesNotList) {
  const struct {
    const ModelDefinition& tables;
    std::string_view message;
  } cases[] = {
      {overreachingTank,
       "OverreachingTank's network writes the derivative of state 1, and its definition lists 1 state"},
      {statelessTank, "StatelessTank's network writes the derivative of state 0, and its definition lists no states"},
  };
  for (const auto& [tables, message] : cases) {
    TestModel overreaching(tables);
    const std::string expected = "\n" + std::string(message) + " in states[].\nTerminating the program.\n";
    // The write is caught under each of these flags, and the same text comes out each time because
    // TakeErrors empties what was printed.
    for (const CallFlag flag : {CallFlag::free, CallFlag::locked, CallFlag::perturbation}) {
      EXPECT_THROW(overreaching.Evaluate(flag), FatalExit) << tables.name;
      EXPECT_EQ(overreaching.printed.TakeErrors(), expected) << tables.name << " " << static_cast<int>(flag);
    }
    if (tables.states.empty()) continue;  // nothing depends on a state that is not there
    GlobalSystem& system = *overreaching.system;
    // Reaches the same faulty write through Recompute instead of a full evaluation.
    EXPECT_THROW(overreaching.model->ModelPartialCalc(system, system.derivatives, system.states, 0, listedState),
                 FatalExit);
    EXPECT_EQ(overreaching.printed.TakeErrors(), expected);
  }
}

TEST(FramedModel, EndsTheStartOfANetworkThatTakesAStateThatItsDefinitionDoesNotList) {
  TestModel overreaching(earlyOverreachingTank, Revision::newer, TestModel::unstarted);
  EXPECT_THROW(overreaching.StartRun(), FatalExit);
  EXPECT_EQ(overreaching.printed.TakeErrors(),
            "\nEarlyOverreachingTank's network takes state 1, and its definition lists 1 state in states[].\n"
            "Terminating the program.\n");
}

// The valve's class may serve the types of its family: those whose parameters it finds where their values are, kind by
// kind. Bound to another, it does not compile (table_faults/bound_to_another_type.cpp).
TEST(Component, ReadsTheValuesOfItsFamilyAndOfNoOtherType) {
  // Copies the three rows, from which the variants below are put together. What counts is the
  // position within each kind: the valve expects gain and capacity as first and second real, and
  // fault as first integer.
  const auto [gain, fault, capacity] = valveParameters;
  const Parameter withoutCapacity[] = {gain, fault};
  const Parameter withoutFault[] = {gain, capacity};
  const Parameter integerFirst[] = {fault, gain, capacity};
  const Parameter withoutGain[] = {fault, capacity};  // its capacity would be read as the gain
  // An additional real is refused even at the end, whereas parameters missing from the end of a
  // kind are accepted. An entirely empty type is refused as well.
  const Parameter withALeak[] = {gain, fault, capacity, {ParamType::real, "leak", "leak", "m**3/s", "0"}};
  const struct {
    std::span<const Parameter> type;
    bool read;
  } cases[] = {{valveParameters, true}, {withoutCapacity, true}, {withoutFault, true},     {integerFirst, true},
               {withoutGain, false},    {withALeak, false},      {timerParameters, false}, {{}, false}};
  for (std::size_t row = 0; row < std::size(cases); ++row) {
    EXPECT_EQ(ReadsAsItsOwn(valveParameters, cases[row].type), cases[row].read) << "row " << row;
  }
}

TEST_F(FrameTest, AStartOfRunKeepsTheHostsValuesAndFollowsItsGlobalParameters) {
  // Only the level is marked as set, so its 4 survives the start. The capacity of 99 is not marked
  // and falls back to 10, while the gain is worked out anew as 2 * 4 = 8.
  model->parameters().SetRealParam(levelEntry, 4);
  model->parameters().MarkParamSet(levelEntry);
  model->parameters().SetRealParam(capacityEntry, 99);
  ChangeOrAddRealGlobalParamValue(*system, "scale", 4, false);
  StartRun();
  EXPECT_THAT(model->parameters().reals(), ElementsAre(5, 8, 10));
  EXPECT_THAT(system->states, ElementsAre(4));

  // The initial value belongs to the model's parameters, so it can still be read once the system
  // is gone.
  system.reset();
  double initialLevel = 0;
  model->parameters().GetRealParam(levelEntry, initialLevel);
  EXPECT_EQ(initialLevel, 4) << "an initial value outlives the system";
}

TEST_F(FrameTest, EveryFailedCheckIsPrintedBeforeTheRunEnds) {
  model->parameters().SetRealParam(capacityEntry, -2);
  model->parameters().SetIntParam(faultEntry, 12);
  // Called directly, because a full start of run would put the unmarked capacity back to 10 before
  // it is checked.
  EXPECT_THROW(model->ModelInitSubmodels(*system), FatalExit);
  EXPECT_EQ(printed.errors,
            "capacity is -2\n\nfault must be in range [-1..9].\n"
            "\nFatal error in VALVE instance 3.\nTerminating the program.\n");

  printed.errors.clear();
  ParameterCheck doubtful(timer);
  doubtful.Raise(SubmodelErrorLevel::warning);
  // A warning is printed, but Conclude returns and the run goes on.
  doubtful.Conclude();
  EXPECT_EQ(printed.errors, "\nWarning in TIMER instance 1.\n");
}

TEST_F(FrameTest, ALockedBranchHoldsUntilAFreeEvaluation) {
  system->inputs[0] = 1;
  // The demand is 3 * 1 = 3, below the capacity of 10, and this free evaluation settles the valve
  // on the demand side.
  EXPECT_EQ(Evaluate(CallFlag::free), CallFlag::free);
  EXPECT_EQ(Evaluate(CallFlag::recording, 1), CallFlag::recording);

  system->inputs[0] = 4;
  // The demand is now 12, above the capacity. A locked evaluation passes over the change of side;
  // a recording one reports it, but the derivative stays at 12 until a free evaluation allows 10.
  EXPECT_EQ(Evaluate(CallFlag::locked, 1), CallFlag::locked);
  EXPECT_EQ(Evaluate(CallFlag::recording, 1), CallFlag::discontinuity);
  EXPECT_EQ(system->derivatives[0], 12);
  EXPECT_EQ(LastMessage(), "VALVE instance 3 discontinuity at ");

  Evaluate(CallFlag::free, 1);
  EXPECT_EQ(system->derivatives[0], 10);
  EXPECT_EQ(Evaluate(CallFlag::recording, 2), CallFlag::recording);
}

TEST_F(FrameTest, TheEarliestKnownTimeEndsTheStep) {
  DiscontinuityState& discontinuity = system->discontinuity;
  system->targetTime = 7;
  // At time 4 the alarm still lies ahead. It is noted as the next event because 5 comes before the
  // target time of 7.
  EXPECT_EQ(Evaluate(CallFlag::recording, 4), CallFlag::recording);
  EXPECT_EQ(discontinuity.GetNextTimeEvent(), 5);

  system->inputs[0] = 4;  // a change of branch at an unknown time does not displace it
  EXPECT_EQ(Evaluate(CallFlag::recording, 8), CallFlag::timedDiscontinuity);
  EXPECT_EQ(discontinuity.GetTimeDiscon(), 5);

  system->inputs[0] = 0;
  // The target of 3 now precedes the alarm at 5. As the end of the step is declared not to be a
  // discontinuity, the result is the smooth kind.
  system->targetTime = 3;
  discontinuity.SetStepEndIsDiscon(false);
  EXPECT_EQ(Evaluate(CallFlag::recording, 8), CallFlag::timedSmoothDiscontinuity);
  EXPECT_EQ(discontinuity.GetTimeSmoothDiscon(), 3);

  discontinuity.SetParamChangeDiscon();
  EXPECT_EQ(Evaluate(CallFlag::recording, 8), CallFlag::timedDiscontinuity);
  // A change by the user takes effect at the first double above 0, ahead of both the target and
  // the alarm.
  EXPECT_EQ(discontinuity.GetTimeDiscon(), std::nextafter(0.0, 1.0));
  EXPECT_EQ(LastMessage(), "User triggered discontinuity at ");
}

TEST_F(FrameTest, AComponentsOwnFlagIsMergedOrRefused) {
  // The new fault works without a new start, since the valve reads its parameter from the registry
  // in each evaluation.
  const auto outcomeOf = [&](int fault) {
    model->parameters().SetIntParam(faultEntry, fault);
    return Evaluate(CallFlag::recording, 1);
  };
  EXPECT_EQ(outcomeOf(5), CallFlag::componentDiscontinuity);
  EXPECT_EQ(outcomeOf(7), CallFlag::recording);

  // A panic request leaves the call flag alone and is only recorded. A second one at the same time
  // does not raise the count.
  EXPECT_EQ(outcomeOf(-1), CallFlag::recording);
  EXPECT_EQ(LastMessage(), "VALVE instance 3 request for panic step reduction at ");
  outcomeOf(-1);
  EXPECT_TRUE(system->discontinuity.TakePanicStepRequest());
  EXPECT_EQ(system->discontinuity.GetPanicRequestCount(), 1) << "both requests came at one time";

  EXPECT_THROW(outcomeOf(9), FatalExit);
  EXPECT_THAT(printed.errors, HasSubstr("incorrect value 9\nOld value was 2\n"));
}

TEST_F(FrameTest, APerturbationMovesItsVariableOnceAndAfterItsAssignment) {
  system->inputs[0] = 1;
  // No variable has been chosen yet, so nothing is moved and the flag comes back unchanged.
  EXPECT_EQ(Evaluate(CallFlag::perturbation), CallFlag::perturbation);

  context.perturbation = {.variable = demand, .amount = 0.5};
  system->variables[demand] = unsetVariable;
  // The flag turns to locked once the variable has been moved, which keeps it from moving again.
  // The result is 3 * 1 + 0.5 = 3.5; moved before its assignment, the demand would have been
  // overwritten with 3.
  EXPECT_EQ(Evaluate(CallFlag::perturbation), CallFlag::locked);
  EXPECT_EQ(system->outputs[0], 3.5);
  EXPECT_EQ(system->derivatives[0], 3.5);
}

TEST_F(FrameTest, OnlyAFreeEvaluationMovesAState) {
  // Starts below the floor of -1, so the network raises the level in both evaluations, but only
  // the free one writes it back and sets the changed flag.
  system->states[0] = -3;
  Evaluate(CallFlag::locked);
  EXPECT_EQ(system->states[0], -3);
  EXPECT_FALSE(context.changes.GetChangedFlag());
  Evaluate(CallFlag::free);
  EXPECT_EQ(system->states[0], -1);
  EXPECT_TRUE(context.changes.GetChangedFlag());
}

TEST_F(FrameTest, TheKindOfRunDecidesTheTimeAndTheStartingStates) {
  context.settings.SetStartTime(2);
  system->options.stabilisedTime = 3;
  // Each evaluation below asks for time 9. A plain dynamic run sees it, held inputs pin the time
  // to the start at 2, and stabilizing uses the stabilised time of 3.
  for (const auto& [runType, seen] : {std::pair<int, double>{RunType::dynamic, 9},
                                      {RunType::dynamic | RunType::holdInputs, 2},
                                      {RunType::stabilizing, 3}}) {
    StartRun(runType);
    Evaluate(CallFlag::free, 9);
    EXPECT_EQ(system->variables[seenTime], seen);
  }

  system->variables[level] = 6;
  // A continuation takes its starting state from the current variable, 6, instead of the initial
  // value of 0.25.
  StartRun(RunType::dynamic | RunType::continuation);
  EXPECT_EQ(system->states[0], 6);
}

TEST_F(FrameTest, ADisabledStateStandsStillAndStoresAreResetAfterTheRun) {
  system->inputs[0] = 4;
  EnableState(*system, system->states.data(), false);
  // Without the disabling, the derivative would be 10. This free evaluation also leaves the valve
  // on its capacity side, which the second half of the test relies on.
  Evaluate(CallFlag::free);
  EXPECT_EQ(system->derivatives[0], 0);

  EnableState(*system, system->states.data(), true);
  // Clears the remembered side. Otherwise the locked evaluation would stay at the capacity and
  // give 10 instead of the demand of 12.
  model->ModelResetStores();
  Evaluate(CallFlag::locked);
  EXPECT_EQ(system->derivatives[0], 12) << "the valve has forgotten that it was at its capacity";
}

TEST_F(FrameTest, TwoContextsDoNotTouchEachOther) {
  {
    // Changed and evaluated in full before the fixture's own model runs, so any shared state would
    // show there as another gain, start time or evaluation count. The gain of 100 is cut to the
    // capacity of 10.
    TestModel other(tank);
    other.model->parameters().SetRealParam(gainEntry, 100);
    other.context.settings.SetStartTime(42);
    other.system->inputs[0] = 1;
    other.Evaluate(CallFlag::free);
    EXPECT_EQ(other.system->derivatives[0], 10);
  }
  system->inputs[0] = 1;
  EXPECT_EQ(Evaluate(CallFlag::recording, 1), CallFlag::recording);
  EXPECT_EQ(system->derivatives[0], 3);
  EXPECT_EQ(context.settings.GetStartTime(), 0);
  EXPECT_EQ(system->statistics.functionEvaluations, 1U);
}

}  // namespace
}  // namespace qel
