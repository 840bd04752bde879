// What the newer and the older template do alike.

#include <cmath>
#include <functional>
#include <limits>

#include "tests/units/template_fixture.hpp"

namespace test {
namespace {

using host::Fmi;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::ThrowsMessage;

// The quiet NaN and the infinity serve below as bad step sizes and start times. A NaN compares
// unequal to everything and fails every ordering test, so a plain range check written as "refuse
// if smaller or larger" would let it through.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Each test body runs once for each unit name, on a fresh fixture. The base class comes first, so
// QEL is already set when the unit is made. Members are initialised in the order of their
// declaration, and both maker and unit are built from name, so name has to stay in front of them.
class Templates : public TemplateTest, public testing::WithParamInterface<std::string> {
 protected:
  // Expects the whole text, as a plain string turns into an equality matcher, and puts the unit's
  // name in front of it. Where only a part of a message matters, the tests use Logged with
  // HasSubstr instead.
  auto Says(fmi2Status status, const std::string& category, const std::string& text) const {
    return Logged(status, category, name + text);
  }

  const std::string name = GetParam();
  const std::string maker = name == "NewerProbe" ? "Orvel" : "Kaldor";
  const host::Unit unit = ProbeUnit(name);
};

// Goes from a refused type, through doubtful resource locations, to values of QEL. The fixture's
// QEL names a path that does not exist and draws no warning; an unset QEL and one that names a
// file both draw one.
TEST_P(Templates, InstantiationRefusesModelExchangeAndWarnsOfDoubtfulSurroundings) {
  EXPECT_THAT([&] { host::Instance(unit, {.type = fmi2ModelExchange}); },
              ThrowsMessage<host::Error>(HasSubstr("cannot be instantiated as a Model Exchange FMU")));
  EXPECT_THAT(host::Instance(unit).log(), IsEmpty());

  const std::string working = "fmi2Instantiate: successfully instantiated. Tarnwick working directory set to /";
  // "/" stands here twice because it has two effects: the missing protocol is reported, and the
  // path still becomes the working directory. The "%s" in the last location has to come back
  // unchanged, which shows that the location is not used as a format.
  const std::pair<std::string, std::string> locations[] = {
      {"", "fmi2InstantiateSlave: fmuResourceLocation is empty"},
      {"/", "fmi2InstantiateSlave: file protocol is mandatory in fmuResourceLocation (current value is /)"},
      {"/", working},
      {"file:///", working},
      {"file:///C:/100%s", "fmi2InstantiateSlave: the C:/100%s directory does not exist"},
  };
  for (const auto& [location, text] : locations) {
    // Logging is switched on because the message of success is not in the log without it, as the
    // empty log above shows. The search is for a part of the text, since one instantiation can log
    // several messages.
    EXPECT_THAT(host::Instance(unit, {.logging = true, .resourceLocation = location}).LogText(),
                HasSubstr(name + text));
  }

  // Hides the fixture's value for the rest of the test; the loops below put their own values over
  // it in turn.
  const ScopedVariable noInstallation("QEL", std::nullopt);
  EXPECT_THAT(host::Instance(unit).log(),
              ElementsAre(Logged(fmi2Warning, "warning", HasSubstr("datas from the " + maker + " Tarnwick"))));

  // A QEL that names anything but a folder, even a FIFO, which is not waited for.
  const ScratchDirectory scratch;
  const std::string file = scratch.Write("file", "");
  const std::string fifo = scratch.MakeFifo("fifo");
  for (const std::string& installation : {file, fifo}) {
    const ScopedVariable root("QEL", installation);
    EXPECT_THAT(
        host::Instance(unit).log(),
        ElementsAre(Says(fmi2Warning, "warning",
                         "fmi2Instantiate: the QEL environment variable names '" + installation +
                             "', which is not a directory, so no file replaces the data built into the units")));
  }
  for (const std::string& installation : {scratch.path(), std::string()}) {
    const ScopedVariable root("QEL", installation);
    EXPECT_THAT(host::Instance(unit).log(), IsEmpty());
  }
}

// The expected values throughout these tests fit y' = u - rate * y, with y = 1, rate = 1 and u = 0
// unless set. The equilibrium is therefore u / rate, here 3 / 0.5 = 6, and a stabilising run has
// to start there instead of at 1.
TEST_P(Templates, AStabilisingRunStartsFromTheEquilibrium) {
  for (const int runType : {stabilizing | dynamic, stabilizing}) {
    host::Instance probe(unit);
    probe["run_type@solver"].Set(runType);
    probe["rate@probe"].Set(0.5);
    probe["u"].Set(3);
    probe.Initialize({.startTime = 2});
    EXPECT_NEAR(probe["y"].Get(), 6, 1e-5);
    probe["u"].Set(0);
    for (const double time : {2, 3}) ASSERT_EQ(TryStep(probe, time, 1), fmi2OK);
    // With the dynamic bit, y decays from 6 once the input is 0 and reaches about 6 * exp(-0.5 *
    // 2) = 2.2 after two seconds. Without that bit the steps succeed too, but y does not fall
    // below 4.
    EXPECT_EQ(probe["y"].Get() < 4, (runType & dynamic) != 0);
    EXPECT_THAT(probe.log(), IsEmpty());
  }
}

// The solution from y = 1 with u = 3 is 3 - 2 * exp(-t), where t counts from the start time and
// not from zero. The tolerance of 1e-9 goes with the bound of 1e-7 on the result; a looser one may
// not meet it.
TEST_P(Templates, VariableStepFollowsTheSolutionFromANegativeTime) {
  host::Instance probe(unit);
  probe["u"].Set(3);
  probe.Initialize({.startTime = -1.5, .tolerance = 1e-9});
  EXPECT_EQ(probe["y"].Get(), 1);
  for (int step = 1; step <= 10; ++step) {
    probe.Step(0.3);
    EXPECT_NEAR(probe["y"].Get(), 3 - 2 * std::exp(-0.3 * step), 1e-7);
  }
}

TEST_P(Templates, FixedStepMethodsHaveTheirOrders) {
  // Runs one second in four calls and returns the final y. Setting u to 1 - rate gives two
  // problems with known answers: rate 1 decays to exp(-1), and rate 0 climbs with slope 1 from 1
  // to 2.
  const auto solve = [&](int family, int order, double step, double rate) {
    host::Instance probe(unit);
    UseFixedStep(probe, step, family, order);
    probe["rate@probe"].Set(rate);
    probe["u"].Set(1 - rate);
    probe.Initialize();
    for (int i = 0; i < 4; ++i) probe.Step(0.25);
    return probe["y"].Get();
  };
  // Pairs the order asked for with the order that the error shows. In family 0, -100 acts as order
  // 1, and 3, 4 and 1 << 30 act as order 2. With rungeKutta, orders 1 to 3 are kept, while 4 and
  // -200 both give order 2.
  const struct {
    int family, asked, observed;
  } methods[] = {{0, 1, 1},
                 {0, 2, 2},
                 {0, 3, 2},
                 {0, 4, 2},
                 {0, -100, 1},
                 {0, 1 << 30, 2},
                 {rungeKutta, 1, 1},
                 {rungeKutta, 2, 2},
                 {rungeKutta, 3, 3},
                 {rungeKutta, 4, 2},
                 {rungeKutta, -200, 2}};
  for (const auto& [family, asked, observed] : methods) {
    SCOPED_TRACE(testing::Message() << "family " << family << ", order " << asked);
    const auto error = [&](double step) { return std::abs(solve(family, asked, step, 1) - std::exp(-1)); };
    // The error of a method of order p shrinks by 2^p when the step is halved, so the binary
    // logarithm of the ratio is p. A second-order method, for example, divides its error by about
    // 4, and log2(4) = 2. Steps that are powers of two fit the quarter-second calls exactly.
    EXPECT_NEAR(std::log2(error(0x1p-8) / error(0x1p-9)), observed, 0.1);
    // With a constant slope a method of any order is exact but for rounding, so this catches stage
    // weights that do not add up to 1, whatever the order is.
    EXPECT_NEAR(solve(family, asked, 0x1p-4, 0), 2, 1e-14);
  }
}

// The fixed-step method is of order 1 here and evaluates the model once for each substep, so the
// growth of the counter is the number of substeps.
TEST_P(Templates, AnIntervalIsCutIntoEqualSubsteps) {
  constexpr double h = 0x1p-10;
  host::Instance probe(unit);
  UseFixedStep(probe, h);
  probe.Initialize();
  // One step is taken before the counting, which keeps the evaluations of the start and of the
  // first step out of the figures.
  probe.Step(h);

  // The half step is left undone, and the next interval makes up for it.
  const std::pair<double, int> intervals[] = {{3, 3},      {2.5, 2}, {2.9995, 3}, {1000.5, 1001}, {10.5, 10},
                                              {0.9995, 1}, {0, 0},   {0.5, 0},    {1.5, 2}};
  for (const auto& [length, substeps] : intervals) {
    const double before = probe["evaluations@probe"].Get();
    probe.Step(length * h);
    EXPECT_EQ(probe["evaluations@probe"].Get() - before, substeps) << length;
  }
}

// With rate 0 only the input moves y. Of the four substeps of 0.25 in the second interval, the
// first still uses the old slope of 0 and three use the new one: 1 + 3 * 0.25 = 1.75. These
// numbers are exact in binary, hence the comparison for equality.
TEST_P(Templates, ANewInputActsFromTheSecondSubstep) {
  host::Instance probe(unit);
  UseFixedStep(probe, 0.25);
  probe["rate@probe"].Set(0);
  probe.Initialize();
  probe.Step(1);
  probe["u"].Set(1);
  probe.Step(1);
  EXPECT_EQ(probe["y"].Get(), 1.75);
}

TEST_P(Templates, ABadStepIsRefusedAndChangesNothing) {
  host::Instance probe(unit);
  UseFixedStep(probe, 0.25);
  EXPECT_EQ(TryStep(probe, 0, 1), fmi2Error) << "before initialisation";
  // The early DoStep has not spoilt the instance, which can still be initialised. The stop time is
  // so remote that a step of 1e301, even if cut back to it, cannot be run, and the answer is
  // fmi2Error and not the fmi2Discard of a shortened last step.
  probe.Initialize({.startTime = 10, .stopTime = 1e300});

  const struct {
    double time, stepSize;
    const char* text;
  } steps[] = {{9.99999, 1, "Time rollback is not allowed"}, {10.00001, 1, "does not match last evaluation time"},
               {notANumber, 1, "fmi2DoStep failed at nan"},  {10, notANumber, "fmi2DoStep failed at 10.000000"},
               {10, infinity, "fmi2DoStep failed at 10.0"},  {10, 1e301, "fmi2DoStep failed at 10.000000"}};
  for (const auto& [time, stepSize, text] : steps) {
    probe.ClearLog();
    EXPECT_EQ(TryStep(probe, time, stepSize), fmi2Error);
    EXPECT_THAT(probe.log(), ElementsAre(Logged(fmi2Error, "stepping", HasSubstr(text))));
    EXPECT_EQ(LastTime(probe), 10);
  }

  // Starts out true, so that the check shows the unit to have written false.
  fmi2Boolean terminated = fmi2True;
  probe.Call(&Fmi::GetBooleanStatus, fmi2Terminated, &terminated);
  EXPECT_FALSE(terminated);
  // A start that is off by 5e-7 is accepted, while 1e-5 was refused above. The step ends at 10.5,
  // which makes two substeps of 0.25, each multiplying y by 1 - 0.25: 0.75 * 0.75 = 0.5625. Had a
  // refused step moved the state, this value would differ.
  EXPECT_EQ(TryStep(probe, 10 + 5e-7, 0.5 - 5e-7), fmi2OK);
  EXPECT_NEAR(probe["y"].Get(), 0.75 * 0.75, 1e-12);
}

// The tolerance also decides how far a step may begin from the last time. Both ways of widening
// it, through the experiment and through the solver setting, end in the same message with a
// tolerance of 1.
TEST_P(Templates, NoToleranceLetsAStepBeginFarFromTheLastTime) {
  const std::function<void(host::Instance&)> widenings[] = {
      [](host::Instance& probe) { probe.Initialize({.tolerance = 1e300}); },
      [](host::Instance& probe) {
        probe["tolerance@solver"].Set(1);
        probe.Initialize();
      }};
  for (const auto& widen : widenings) {
    host::Instance probe(unit);
    UseFixedStep(probe, 1e-4);
    widen(probe);
    probe.Step(1e-4);
    // The distance is measured against the last time, 1e-4. Both 2e-4 and 0 lie one whole last
    // time away and are refused, whereas 1.5e-4 lies only half of it away and is accepted below.
    for (const double time : {0.01, 2e-4, 0.0}) {
      probe.ClearLog();
      EXPECT_EQ(TryStep(probe, time, 1e-4), fmi2Error) << time;
      EXPECT_THAT(probe.log(),
                  ElementsAre(Logged(fmi2Error, "stepping",
                                     HasSubstr("within tolerance 1.000000. Time rollback is not allowed"))));
      EXPECT_EQ(LastTime(probe), 1e-4);
    }
    EXPECT_EQ(TryStep(probe, 1.5e-4, 1e-4), fmi2OK) << "within a relative band of nearly 1";
  }
}

TEST_P(Templates, TheLastStepIsShortenedToTheStopTime) {
  host::Instance probe(unit);
  probe.Initialize({.stopTime = 1});
  probe.Step(0.5);
  // The step is carried out, but only up to the stop time: 0.5 is done of the 2 asked for. The
  // caller learns this from fmi2Discard, the terminated flag and the last successful time, which
  // is 1 and not 2.5.
  EXPECT_EQ(TryStep(probe, 0.5, 2), fmi2Discard);
  EXPECT_THAT(probe.log(), ElementsAre(Says(fmi2Warning, "stepping",
                                            "fmi2DoStep: Going beyond the final time (1.000000) is not allowed. Step "
                                            "size reduced to 0.500000\n")));
  fmi2Boolean terminated = fmi2False;
  probe.Call(&Fmi::GetBooleanStatus, fmi2Terminated, &terminated);
  EXPECT_TRUE(terminated);
  EXPECT_EQ(LastTime(probe), 1);
  EXPECT_NEAR(probe["y"].Get(), std::exp(-1), 1e-6);

  // Once the stop time is reached there is nothing left to shorten, so a further step is an error
  // and no longer a discard. The log has not been cleared, so the new message is the last one.
  EXPECT_EQ(TryStep(probe, 1 + 1e-8, 1), fmi2Error);
  EXPECT_THAT(probe.log().back().text, HasSubstr("beyond the prescribed final time"));
}

// A reference carries its class in bits 27 to 29 and its index in the others. The class 0x08000000
// is an input, 0x10000000 an output, 0x18000000 a parameter, 0x20000000 a solver setting and
// 0x28000000 a global parameter. A class that the function does not serve gives a message without
// an ending.
TEST_P(Templates, ABadReferenceIsNamedWithItsClass) {
  host::Instance probe(unit);
  probe.Initialize();
  const auto getReal = [&](fmi2ValueReference reference) { probe.Real(reference).Get(); };
  const auto setReal = [&](fmi2ValueReference reference) { probe.Real(reference).Set(1); };
  const auto getInteger = [&](fmi2ValueReference reference) { probe.Integer(reference).Get(); };
  const auto setInteger = [&](fmi2ValueReference reference) { probe.Integer(reference).Set(1); };
  const auto getString = [&](fmi2ValueReference reference) { probe.String(reference).GetText(); };
  const auto setString = [&](fmi2ValueReference reference) { probe.String(reference).SetText("text"); };
  const bool newer = name == "NewerProbe";
  const struct {
    std::function<void(fmi2ValueReference)> access;
    std::string function;
    fmi2ValueReference reference;
    std::string ending;
  } cases[] = {
      {getReal, "fmi2GetReal", 3, ""},
      {getReal, "fmi2GetReal", 0x48000000, " for input 1073741824"},
      {getReal, "fmi2GetReal", 0x90000000, " for output -2147483648"},
      {getReal, "fmi2GetReal", 0x18000001, " for parameter 1"},
      {getReal, "fmi2GetReal", 0x20000003, " for solver setting 3"},
      {getReal, "fmi2GetReal", 0x28000002, " for global parameter 2"},
      {getReal, "fmi2GetReal", 0x30000001, newer ? " for state variable 1" : ""},
      {getReal, "fmi2GetReal", 0x38000001, newer ? " for state variable derivative 1" : ""},
      {setReal, "fmi2SetReal", 0x10000000, ""},
      {setReal, "fmi2SetReal", 0x30000000, ""},
      {setReal, "fmi2SetReal", 0x08000001, " for input 1"},
      {setReal, "fmi2SetReal", 0x18000005, " for parameter 5"},
      {setReal, "fmi2SetReal", 0x28000002, " for global parameter 2"},
      {getInteger, "fmi2GetInteger", 0, ""},
      {getInteger, "fmi2GetInteger", 0x20000007, " for solver setting 7"},
      {setInteger, "fmi2SetInteger", 0x08000000, ""},
      {setInteger, "fmi2SetInteger", 0x18000000, " for parameter 0"},
      {setInteger, "fmi2Integer", 0x20000007, " for solver setting 7"},
      {getString, "fmi2GetString", 0x20000000, ""},
      {getString, "fmi2GetString", 0x28000000, " for global parameter 0"},
      {setString, "fmi2SetString", 0x18000000, " for parameter 0"},
      {setString, "fmi2SetString", 0x28000000, " for text global parameter 0"},
  };
  for (const auto& [access, function, reference, ending] : cases) {
    probe.ClearLog();
    EXPECT_THROW(access(reference), host::Error);
    EXPECT_THAT(probe.log(), ElementsAre(Says(fmi2Error, "error",
                                              function + " called with a wrong value reference (" +
                                                  std::to_string(static_cast<int>(reference)) + ")" + ending)));
  }

  // References are served in order up to the first bad one. The first value is filled in with y =
  // 1; the third stays at -1 although its reference is good.
  const fmi2ValueReference references[] = {probe["y"].reference(), 99, probe["y"].reference()};
  double values[] = {-1, -1, -1};
  EXPECT_EQ(probe.Try(&Fmi::GetReal, references, 3, values), fmi2Error);
  EXPECT_THAT(values, ElementsAre(1, -1, -1));
}

TEST_P(Templates, DebugLoggingTracesValuesAndTheRuntimesInformation) {
  host::Instance probe(unit);
  probe.Call(&Fmi::SetDebugLogging, fmi2True, 0, nullptr);
  probe["u"].Set(notANumber);
  // Replaces the NaN before the run starts; the trace has to show both values.
  probe["u"].Set(0.5);
  probe["fixed_order@solver"].Get();
  probe["note@probe"].SetText("%n");
  probe["note@probe"].SetText("");
  probe.Initialize();
  probe.Step(0.25);
  probe.Terminate();
  probe.Free();
  // The numbers between the # signs are value references in decimal: 134217728 is 0x08000000,
  // input 0; 536870918 is 0x20000006, solver setting 6; 402653187 is 0x18000003, parameter 3. The
  // letter in front gives the type.
  for (const char* text :
       {"fmi2SetReal, #r134217728# = NaN (input variable 0)", "fmi2SetReal, #r134217728# = 0.500000 (input variable 0)",
        "fmi2SetReal called at t=  0.000000000000000000e+00 with 1 value(s)",
        "fmi2GetInteger, #i536870918# = 1 (integer solver setting 6)",
        "fmi2SetString, #s402653187# = \"%n\" (text parameter 3)",
        "fmi2ExitInitializationMode called with tStart=0.000000 s. Variable-step solver initialized",
        "fmi2DoStep called at 0.000000 with step size 0.250000"}) {
    EXPECT_THAT(probe.log(), Contains(Says(fmi2OK, "debug", text)));
  }
  // The log is read after the instance was terminated and freed, so that messages from the end of
  // the run are included.
  EXPECT_THAT(probe.log(), Contains(Logged(fmi2OK, "model", HasSubstr("Total CPU time"))));
}

// The é exists in Latin-1 and survives the way there and back, while the euro sign does not and
// becomes a question mark. Percent signs pass unchanged, and # is doubled because FMI reserves a
// single # in messages for references to variables.
TEST_P(Templates, TextIsKeptInLatin1AndNeverTakenForAFormat) {
  host::Instance probe(unit);
  const host::Signal note = probe["note@probe"];
  note.SetText("caf\xC3\xA9 \xE2\x82\xAC 100%s%n #r1#");
  // A lone first byte of a two-byte UTF-8 sequence is refused, and the earlier text stays in
  // place, as the message at initialisation shows.
  EXPECT_THAT([&] { note.SetText("\xC3"); }, ThrowsMessage<host::Error>(HasSubstr("for parameter 3")));
  probe.ClearLog();
  probe.Initialize();
  EXPECT_THAT(probe.log(), ElementsAre(Logged(fmi2Warning, "model", "caf\xC3\xA9 ? 100%s%n ##r1##")));

  note.SetText("short");
  // Asks for the same text twenty times in one call. All the pointers returned have to be valid
  // together, so one result must not overwrite another before the caller has read them.
  const std::vector<fmi2ValueReference> references(20, note.reference());
  std::vector<fmi2String> texts(references.size());
  probe.Call(&Fmi::GetString, references.data(), references.size(), texts.data());
  EXPECT_THAT(texts, testing::Each(testing::StrEq("short")));
}

TEST_P(Templates, GlobalParametersReachTheDefaultsThatNameThem) {
  host::Instance probe(unit);
  EXPECT_EQ(probe["whole@global"].Get(), 1);
  // The value of whole is twice that of half, so -1.45 gives -2.9, and the default of rate takes
  // its value from there. The new value is set before initialisation and read after it.
  probe["half@global"].Set(-1.45);
  probe.Initialize();
  EXPECT_EQ(probe["whole@global"].Get(), -2.9);
  EXPECT_EQ(probe["rate@probe"].Get(), -2.9);

  const host::Signal asInteger = probe.Integer(probe["whole@global"].reference());
  // Reading a real global parameter as an integer cuts towards zero: -2.9 becomes -2, where
  // rounding would give -3.
  EXPECT_EQ(asInteger.Get(), -2);
  asInteger.Set(5);
  EXPECT_EQ(probe["whole@global"].Get(), 5);
}

TEST_P(Templates, WhatIsNotOfferedIsRefusedAndTheInstanceGoesOn) {
  host::Instance probe(unit);
  probe.Initialize();
  // Clears the log after each check, so that every call is matched against its own message alone.
  const auto expect = [&](fmi2Status status, fmi2Status expected, const auto& message) {
    EXPECT_EQ(status, expected);
    EXPECT_THAT(probe.log(), ElementsAre(message));
    probe.ClearLog();
  };
  expect(probe.Try(&Fmi::Reset), fmi2Error, Says(fmi2Error, "error", "fmi2Reset called. This is not allowed"));
  expect(probe.Try(&Fmi::GetFMUstate, nullptr), fmi2Warning,
         Says(fmi2Warning, "warning", "fmi2GetFMUstate: not supported"));
  expect(probe.Try(&Fmi::GetStatus, fmi2DoStepStatus, nullptr), fmi2Discard,
         Says(fmi2Discard, "warning", "fmi2GetStatus: not supported"));
  expect(probe.Try(&Fmi::GetRealStatus, fmi2Terminated, nullptr), fmi2Discard,
         Says(fmi2Discard, "error", "fmi2GetRealStatus: fmi2Terminated argument not supported\n"));
  expect(probe.Try(&Fmi::GetReal, nullptr, 1, nullptr), fmi2Error,
         Says(fmi2Error, "error", "fmi2GetReal called with a null pointer"));
  // The status returned and the status logged differ here: the call returns fmi2Error, but its
  // message carries fmi2Discard.
  expect(probe.Try(&Fmi::SetBoolean, nullptr, 0, nullptr), fmi2Error,
         Says(fmi2Discard, "error", "fmi2SetBoolean: not supported\n"));
  expect(probe.Try(&Fmi::GetBoolean, nullptr, 1, nullptr), fmi2Error,
         Logged(fmi2Error, "error", HasSubstr(maker + " Tarnwick does not export Boolean")));

  // These calls log nothing. Zero Boolean values are no error, the status kind 4 lies past the
  // last one that FMI 2 defines, and a null component has no instance to report to. The step at
  // the end shows that the instance still runs after all the refusals.
  EXPECT_EQ(probe.Try(&Fmi::GetBoolean, nullptr, 0, nullptr), fmi2OK);
  EXPECT_EQ(probe.Try(&Fmi::GetBooleanStatus, fmi2StatusKind{4}, nullptr), fmi2Discard);
  EXPECT_EQ(unit.fmi().DoStep(nullptr, 0, 1, fmi2True), fmi2Error);
  EXPECT_THAT(probe.log(), IsEmpty());
  probe.Step(1);
}

// The model gives up during initialisation, yet the process lives on and the call returns
// fmi2Fatal. Afterwards steps are refused, but values can still be read.
TEST_P(Templates, AFailedStartIsFatalButNotToTheHost) {
  host::Instance probe(unit);
  probe["fault@probe"].Set(probe::exitAtStart);
  EXPECT_EQ(probe.Try(&Fmi::ExitInitializationMode), fmi2Fatal);
  EXPECT_THAT(probe.log(), ElementsAre(Logged(fmi2Warning, "model", "The probe gives up.\n"),
                                       Says(fmi2Fatal, "error", "fmi2ExitInitializationMode failed")));
  EXPECT_EQ(TryStep(probe, 0, 1), fmi2Error);
  EXPECT_EQ(probe["rate@probe"].Get(), 1);
}

TEST_P(Templates, AComponentCanAskForTwoMoreEvaluationsAtTheStart) {
  const auto evaluations = [&](int runType, probe::Fault fault) {
    host::Instance probe(ProbeUnit(name));
    probe["run_type@solver"].Set(runType);
    probe["fault@probe"].Set(fault);
    probe.Initialize();
    return probe["evaluations@probe"].Get();
  };
  for (const int runType : {dynamic, dynamic | fixedStep}) {
    // Compares with a run without the fault, so the test does not depend on how many evaluations a
    // start takes by itself, which may differ between the two run types.
    EXPECT_EQ(evaluations(runType, probe::slowStart), evaluations(runType, probe::none) + 2) << runType;
  }
}

TEST_P(Templates, NoRunStartsAtATimeThatCannotBeReached) {
  // -1e30 is finite, but neighbouring doubles of that size are about 1.4e14 apart, so adding an
  // ordinary step leaves the time unchanged.
  for (const double startTime : {notANumber, infinity, -1e30}) {
    host::Instance probe(unit);
    EXPECT_THAT([&] { probe.Initialize({.startTime = startTime}); },
                ThrowsMessage<host::Error>(HasSubstr("A run cannot start at t=")));
  }
}

TEST_P(Templates, AStepThatWouldNeverEndFails) {
  host::Instance probe(unit);
  // With steps of at most 1e-20, one second would take some 1e20 of them. The call has to fail
  // with a message instead of working on.
  probe["max_step@solver"].Set(1e-20);
  probe.Initialize();
  EXPECT_THAT([&] { probe.Step(1); }, ThrowsMessage<host::Error>(HasSubstr("the step size stays too small")));
}

TEST_P(Templates, AnExitAtTheEndOfTheRunIsMetOnce) {
  host::Instance probe(unit);
  probe["fault@probe"].Set(probe::exitAtEnd);
  probe.Initialize();
  // The units differ in what Terminate returns, but for both the message of the model appears
  // once: freeing the instance afterwards does not run into the exit again.
  EXPECT_EQ(probe.Try(&Fmi::Terminate), name == "NewerProbe" ? fmi2OK : fmi2Fatal);
  probe.Free();
  EXPECT_THAT(probe.log(), ElementsAre(Logged(fmi2Warning, "model", "The probe gives up.\n")));
}

// The text of note@probe is logged at initialisation. That of the second instance lands in the log
// of the first, and after the second is freed, that of the third reaches none of the three logs.
// Creating all three before any is initialised, and freeing one in between, is what the test
// depends on.
TEST_P(Templates, TheRuntimeSpeaksToTheFirstInstanceUntilAnyIsFreed) {
  host::Instance first(unit), second(unit), third(unit);
  EXPECT_THAT(first.log(), IsEmpty());
  second["note@probe"].SetText("hello");
  third["note@probe"].SetText("hello");
  second.Initialize();
  second.Free();
  third.Initialize();
  EXPECT_THAT(first.log(), ElementsAre(Logged(fmi2Warning, "model", "hello")));
  EXPECT_THAT(second.log(), IsEmpty());
  EXPECT_THAT(third.log(), IsEmpty());
}

// The earlier instance is freed and destroyed before the later one is made. The later one must run
// with the defaults, from y = 1 with rate 1 to exp(-1); a rate, start value or global parameter of
// 7 left behind would miss that by far.
TEST_P(Templates, AnInstanceInheritsNothingFromAFreedOne) {
  {
    host::Instance earlier(unit);
    earlier["rate@probe"].Set(7);
    earlier["initial_y@probe"].Set(7);
    earlier["half@global"].Set(7);
    earlier.Initialize({.tolerance = 0.1});
    earlier.Free();
  }
  host::Instance later(unit);
  later.Initialize();
  later.Step(1);
  EXPECT_NEAR(later["y"].Get(), std::exp(-1), 1e-6);
}

// The parameter itself becomes the last part of the test's name. GoogleTest allows only letters,
// digits and underscores there, so a further unit needs a name of that kind.
INSTANTIATE_TEST_SUITE_P(, Templates, testing::Values("NewerProbe", "OlderProbe"),
                         [](const auto& row) { return row.param; });

}  // namespace
}  // namespace test
