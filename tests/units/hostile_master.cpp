/*
 * Drives a unit with long random sequences of FMI calls, and of QEL calls too, in which sensible
 * arguments and orders mix with senseless ones. Dice draws the choices and arguments from one
 * seeded engine, while HostileMaster weighs which call comes next and keeps the instances, their
 * saved states and the time reached. Few results are checked, mainly that a status is in range;
 * otherwise the unit just has to survive. Steps that would run far ahead of the time reached are
 * left out for older libraries, so that a sequence ends soon.
 */
#include "tests/units/hostile_master.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include "platform/c_locale.hpp"
#include "tests/units/qel_library.hpp"

namespace test {
namespace {

using host::Fmi;

constexpr int callsPerSeed = 80;

// Nothing lies between 1e-30 and 1e-4, where a solver's step would make for a long but honest run.
constexpr double plainReals[] = {0, 1e-4, 1e-3, 0.1, 0.5, 1, -1, 2, -3, 20, 400, -3000};
// NaN, the infinities, the ends of the range, a negative zero and the smallest subnormal, so that
// comparisons, overflow and underflow are all met.
constexpr double wildReals[] = {NAN,   HUGE_VAL, -HUGE_VAL, DBL_MAX, -DBL_MAX, 1e300,  -1e300, 1e30,
                                -1e30, 1e29,     -1e29,     1e-30,   -1e-30,   1e-300, -0.0,   DBL_TRUE_MIN};
// Repeated entries are drawn more often: 1e-3 comes up in three of twelve draws, which lets most
// runs get ahead.
constexpr double stepSizes[] = {1e-3, 1e-3, 1e-3, 2e-3, 1e-4, 1e-7, 0, -1e-3, 1e-300, NAN, HUGE_VAL, -HUGE_VAL};
constexpr double printIntervals[] = {-1, -1, 1e-3, 1e-4, 1, 0, 1e300, NAN, HUGE_VAL};
// Five times the largest finite step size above, so ordinary steps from the time reached pass and
// far jumps do not.
constexpr double longestStep = 0.01;

constexpr int plainIntegers[] = {0, 1, 1, 2, 2, 3, 4};
constexpr int runTypes[] = {8, 8, 4, 12, 12, 9, 10, 24, 40, 104, 264};
constexpr int wildIntegers[] = {-1, 5, 7, 100, -100, 1 << 30, INT_MAX, INT_MIN};

// Defined ahead of texts, which keeps a pointer into it; the order of the two must stay, and the
// string must not change.
const std::string longText(20000, '#');
// Includes an empty text, expressions that cannot be evaluated, conversions that would act if a
// text were used as a format, and a UTF-8 lead byte both alone and with its second byte. The last
// entry is null, so whoever draws a text has to allow for that.
const char* const texts[] = {"",  "1",         "W*U",   "1/0",  "sqrt(-1)", "1e308*W",        "((",   "${a}", "a",
                             "/", "/dev/null", "%s%n#", "\xC3", "\xC3\xA9", longText.c_str(), nullptr};

// These format what they are given, so that a format which does not match its arguments shows.
int Print(std::FILE*, const char* format, va_list arguments) {
  return static_cast<int>(platform::FormatV(format, arguments).size());
}

void Log(fmi2ComponentEnvironment, fmi2String, fmi2Status, fmi2String, fmi2String format, ...) {
  va_list arguments;
  va_start(arguments, format);
  Print(nullptr, format, arguments);
  va_end(arguments);
}

// Members without a value are null: callbacks has no stepFinished and no environment, and
// noCallbacks has nothing at all.
constexpr fmi2CallbackFunctions callbacks{Log, std::calloc, std::free}, noCallbacks{};

// Draws the arguments. It avoids the standard distributions, whose results differ between libraries.
class Dice {
 public:
  // A variable counts as settable if its type element, the first child, has a start value. If the
  // unit has no run_type@solver, runType_ stays 0.
  Dice(const host::Unit& unit, unsigned seed) : engine_(seed) {
    for (const host::XmlElement& variable : unit.description().List("ModelVariables")) {
      const std::string name = variable.Attribute("name");
      variables_.push_back(unit.Find(name));
      if (variable.children.at(0).Has("start")) settable_.push_back(unit.Find(name));
      if (name == "run_type@solver") runType_ = unit.Find(name).reference;
    }
  }

  // The limit must not be 0. The engine's sequence is fixed by the C++ standard, and the remainder
  // keeps the result alike on different libraries; a limit of 6 gives 0 to 5.
  int Below(std::size_t limit) { return static_cast<int>(engine_() % limit); }
  bool OneIn(int chances) { return Below(chances) == 0; }
  // Returns a copy, and needs at least one choice.
  auto OneOf(const auto& choices) { return choices[Below(std::size(choices))]; }

  host::Variable Settable() { return OneOf(settable_); }
  fmi2ValueReference runType() const { return runType_; }

  // The length of the arrays of the next call.
  void NextCall() {
    count_ = Below(6);
    // The arrays of the last call live until here, so they stay valid throughout that call, and a
    // pointer that the unit kept dangles afterwards, where the sanitizers can see its use.
    arrays_.clear();
  }

  // Exactly as long as its count says, so that the sanitizers see any access beyond it.
  template <class Element>
  Element* Array(int count) {
    if (OneIn(16)) return nullptr;
    // A negative count gives an empty array, while the caller still passes the negative count to
    // the unit.
    const auto array = std::make_shared<std::vector<Element>>(std::max(count, 0));
    std::ranges::generate(*array, [this] { return Any<Element>(); });
    arrays_.push_back(array);
    return array->data();
  }

  // Picks by type, and the order of the branches matters: const char* has to be caught before the
  // general pointers. Types without a branch, such as void* or char, come out null or zero.
  template <class Value>
  Value Any() {
    if constexpr (std::is_same_v<Value, double>) {
      return OneIn(3) ? OneOf(wildReals) : OneOf(plainReals);
    } else if constexpr (std::is_same_v<Value, int> || std::is_enum_v<Value>) {
      return Value(OneIn(6) ? OneOf(wildIntegers) : OneOf(plainIntegers));
    } else if constexpr (std::is_same_v<Value, fmi2ValueReference>) {
      // One reference in four has a single bit flipped, which yields a wrong kind or an entry
      // number out of range close to a real one.
      return OneOf(variables_).reference ^ (OneIn(4) ? 1U << Below(32) : 0);
    } else if constexpr (std::is_same_v<Value, std::size_t>) {
      // Equal for the whole call, so a count and the arrays next to it agree.
      return count_;
    } else if constexpr (std::is_same_v<Value, const char*>) {
      return OneOf(texts);
    } else if constexpr (std::is_pointer_v<Value> && !std::is_same_v<Value, void*>) {
      // At least one element, since a pointer may be the place for a single result even when
      // count_ is 0.
      return Array<std::remove_const_t<std::remove_pointer_t<Value>>>(std::max(count_, 1));
    } else {
      return {};
    }
  }

  // Gives the function the arguments at hand, and draws the rest by their types.
  template <class Result, class... Parameters, class... Given>
  Result Call(Result (*function)(Parameters...), Given... given) {
    // Adds one drawn argument per round, left to right, until the list is full. For SetReal with
    // the component, a reference and 1U given, just the array of values is drawn, and it holds at
    // least one element.
    if constexpr (sizeof...(Given) == sizeof...(Parameters)) {
      return function(given...);
    } else {
      return Call(function, given..., Any<std::tuple_element_t<sizeof...(Given), std::tuple<Parameters...>>>());
    }
  }

 private:
  std::mt19937 engine_;
  std::vector<host::Variable> variables_;
  std::vector<host::Variable> settable_;
  fmi2ValueReference runType_ = 0;
  int count_ = 0;
  // A shared_ptr<void> remembers how to destroy the vector it was made from, so arrays of
  // different element types fit in one list.
  std::vector<std::shared_ptr<void>> arrays_;
};

class HostileMaster {
 public:
  HostileMaster(const host::Unit& unit, unsigned seed) : qel_{unit}, fmi_(unit.fmi()), dice_(unit, seed) {
    // A results file left by an earlier master could otherwise give a continuation run a start far
    // from this one's.
    std::filesystem::remove(unit.name() + ".results");
  }

  ~HostileMaster() {
    for (Slot& slot : slots_) Free(slot);
  }

  // Most calls are those that bring a run about, so that the others meet the unit in every state.
  void CallFmi() {
    dice_.NextCall();
    // The truth value is the index: the second slot is used one time in eight.
    Slot& slot = slots_[dice_.OneIn(8)];
    // An empty slot is filled three times in four; otherwise the call goes on with a null
    // component.
    if (slot.component == nullptr && !dice_.OneIn(4)) return Instantiate(slot);
    // Of 40 draws, 11 set a variable, 11 step, 3 initialize and 10 go to the remaining functions.
    const int choice = dice_.Below(40);
    if (choice < 2) return SetManyVariables(slot);
    if (choice < 13) return SetVariable(slot);
    if (choice < 16) return Initialize(slot);
    if (choice < 27) return Step(slot);
    if (choice < 28) return Free(slot);
    if (choice < 30) return UseState(slot);
    CallAnother(slot);
  }

  void CallQel() {
    dice_.NextCall();
    const int choice = dice_.Below(20);
    if (choice < 3) return StartQelRun();
    if (choice < 9) return StepQelRun();
    if (choice < 13) return AccessQelParameter();
    CallAnotherQel();
  }

  bool Toss() { return dice_.OneIn(2); }

 private:
  struct Slot {
    fmi2Component component = nullptr;
    fmi2FMUstate state = nullptr;
    double startTime = 0;
  };

  template <class Function, class... Given>
  fmi2Status Call(Slot& slot, Function function, Given... given) {
    // Optional functions that the unit lacks count as an error here and are not called.
    if (function == nullptr) return fmi2Error;
    const fmi2Status status = dice_.Call(function, slot.component, given...);
    // Pending lies above fatal in the enumeration, so it fails here as well.
    EXPECT_TRUE(status >= fmi2OK && status <= fmi2Fatal) << status;
    return status;
  }

  // Instances may share the system, so a step counts as long if it ends far from the start of the library's last run.
  bool IsLong(double end) const { return qel_.Terminate != nullptr && std::isfinite(end) && end - time_ > longestStep; }

  // A continuation run takes its start from the results file. Where there may be one, no run starts far from it.
  double StartTime() { return writesResults_ || Toss() ? 0 : dice_.Any<double>(); }

  void Instantiate(Slot& slot) {
    const std::string guid = qel_.unit.description().Attribute("guid");
    const bool modelExchange = fmi_.SetTime != nullptr && dice_.OneIn(3);
    const fmi2Type type = dice_.OneIn(16) ? dice_.Any<fmi2Type>()
                          : modelExchange ? fmi2ModelExchange
                                          : fmi2CoSimulation;
    const char* name = dice_.OneIn(4) ? dice_.OneOf(texts) : "victim";
    const char* token = dice_.OneIn(16) ? dice_.OneOf(texts) : guid.c_str();
    const char* location = dice_.OneIn(4) ? Location() : "file://.";
    const fmi2CallbackFunctions* functions = dice_.OneIn(16) ? (Toss() ? &noCallbacks : nullptr) : &callbacks;
    // A null result leaves the slot empty, to be tried again later. The two flags that are not
    // given here are drawn.
    slot = {.component = dice_.Call(fmi_.Instantiate, name, type, token, location, functions)};
  }

  // No place outside the current directory that could be written to.
  const char* Location() {
    const char* text = dice_.OneOf(texts);
    // The null test has to come first, since a null pointer cannot be compared as a string_view.
    return text != nullptr && text == std::string_view("/") ? "." : text;
  }

  void Free(Slot& slot) {
    // The state goes first, while the instance that it came from still exists. The slot is then
    // emptied before FreeInstance is called, so no stale pointer is left for a later call.
    if (slot.state != nullptr) Call(slot, fmi_.FreeFMUstate, &slot.state);
    fmi_.FreeInstance(std::exchange(slot, {}).component);
  }

  void SetVariable(Slot& slot) {
    // Among many variables the run type would seldom come up by chance, so one call in six aims at
    // it.
    if (dice_.OneIn(6)) {
      const fmi2ValueReference reference = dice_.runType();
      const int runType = dice_.OneOf(runTypes);
      Call(slot, fmi_.SetInteger, &reference, 1U, &runType);
      return;
    }
    const auto [reference, type] = dice_.Settable();
    if (type == host::Type::real) Call(slot, fmi_.SetReal, &reference, 1U);
    if (type == host::Type::integer) Call(slot, fmi_.SetInteger, &reference, 1U);
    if (type == host::Type::string) Call(slot, fmi_.SetString, &reference, 1U);
  }

  // Options such as the motor's maps act only together with others. Small integers keep most of them legal.
  void SetManyVariables(Slot& slot) {
    // Each integer gets 1 or 2, and in the 24 rounds about three ordinary settings are mixed in.
    // The run type is left to SetVariable, which has values for it.
    for (int i = 0; i < 24; ++i) {
      const auto [reference, type] = dice_.Settable();
      const int option = 1 + dice_.Below(2);
      if (type == host::Type::integer && reference != dice_.runType()) {
        Call(slot, fmi_.SetInteger, &reference, 1U, &option);
      }
      if (dice_.OneIn(8)) SetVariable(slot);
    }
  }

  void Initialize(Slot& slot) {
    // Each of the three calls is sometimes left out, so the unit also meets them out of order. The
    // start time is noted at setup, but becomes the time reached only when initialization ends
    // well.
    if (!dice_.OneIn(4)) {
      const bool hasTolerance = dice_.OneIn(4);
      const double tolerance = dice_.Any<double>();
      slot.startTime = StartTime();
      const bool hasStopTime = dice_.OneIn(4);
      Call(slot, fmi_.SetupExperiment, hasTolerance, tolerance, slot.startTime, hasStopTime);
    }
    if (!dice_.OneIn(8)) Call(slot, fmi_.EnterInitializationMode);
    if (!dice_.OneIn(8) && Call(slot, fmi_.ExitInitializationMode) == fmi2OK) time_ = slot.startTime;
  }

  void Step(Slot& slot) {
    double reached = 0;
    // If the unit does not answer, reached stays 0.
    Call(slot, fmi_.GetRealStatus, fmi2LastSuccessfulTime, &reached);
    // With a wide tolerance a unit accepts any communication point, and integrates all the way there.
    const double stray = dice_.OneIn(8) ? dice_.Any<double>() : reached;
    // A stray point may lie far back but at most 1e-3 ahead: with 0.005 reached, 400 becomes
    // 0.006. Infinities and NaN pass unchanged, for the unit to refuse.
    const double time = std::isfinite(stray) ? std::min(stray, reached + 1e-3) : stray;
    const double stepSize = dice_.OneOf(stepSizes);
    if (IsLong(time + stepSize)) return;
    if (Call(slot, fmi_.DoStep, time, stepSize) == fmi2OK) time_ = time + stepSize;
  }

  void UseState(Slot& slot) {
    const int choice = dice_.Below(5);
    fmi2FMUstate* const place = dice_.OneIn(8) ? nullptr : &slot.state;
    if (choice < 2) {
      Call(slot, fmi_.GetFMUstate, place);
    } else if (choice < 4) {
      // The state is null if none was saved before, so this also tries to restore nothing.
      Call(slot, fmi_.SetFMUstate, slot.state);
    } else {
      Call(slot, fmi_.FreeFMUstate, place);
    }
  }

  // Calls one of the functions, chosen at random.
  void OneOf(auto call, auto... functions) {
    // The functions have different types and fit in no array, so the fold walks along them and
    // calls the one at which the countdown is 0. With three functions and a draw of 1, the second
    // is called. A function listed twice is twice as likely.
    int countdown = dice_.Below(sizeof...(functions));
    ((countdown-- == 0 ? void(call(functions)) : void()), ...);
  }

  void CallAnother(Slot& slot) {
    const auto call = [&](auto function) { Call(slot, function); };
    const Fmi& f = fmi_;
    // SetTime is present where the unit offers model exchange, and those functions then get half
    // of these calls.
    if (f.SetTime != nullptr && Toss()) {
      OneOf(call, f.EnterEventMode, f.NewDiscreteStates, f.EnterContinuousTimeMode, f.CompletedIntegratorStep,
            f.SetTime, f.SetContinuousStates, f.GetDerivatives, f.GetEventIndicators, f.GetContinuousStates,
            f.GetNominalsOfContinuousStates);
    } else if (dice_.OneIn(6)) {
      Differentiate(slot);
    } else {
      OneOf(call, f.SetDebugLogging, f.Terminate, f.Reset, f.GetReal, f.GetInteger, f.GetBoolean, f.GetString,
            f.SetReal, f.SetInteger, f.SetBoolean, f.SetString, f.SerializedFMUstateSize, f.SerializeFMUstate,
            f.DeSerializeFMUstate, f.GetDirectionalDerivative, f.SetRealInputDerivatives, f.GetRealOutputDerivatives,
            f.CancelStep, f.GetStatus, f.GetRealStatus, f.GetIntegerStatus, f.GetBooleanStatus, f.GetStringStatus);
    }
  }

  // With references that pass the checks, as random ones hardly ever do.
  void Differentiate(Slot& slot) {
    const host::XmlElement& description = qel_.unit.description();
    const auto derivatives = description.Child("ModelStructure")->List("Derivatives");
    if (derivatives.empty()) return;
    // The indices in the description count from one, so index 3 is element 2.
    const auto at = [&](const std::string& index) { return description.List("ModelVariables")[std::stoi(index) - 1]; };
    const host::XmlElement derivative = at(dice_.OneOf(derivatives).Attribute("index"));
    // The type element of a derivative names its state by index, which gives a pair of unknown and
    // known that belong together.
    const host::XmlElement state = at(derivative.children.at(0).Attribute("derivative"));
    const fmi2ValueReference unknown = qel_.unit.Find(derivative.Attribute("name")).reference;
    const fmi2ValueReference known = qel_.unit.Find(state.Attribute("name")).reference;
    Call(slot, fmi_.GetDirectionalDerivative, &unknown, 1U, &known, 1U);
  }

  struct Ports {
    int inputCount = 0;
    int outputCount = 0;
    const double* inputs = nullptr;
    double* outputs = nullptr;
  };

  Ports QelPorts() {
    Ports ports;
    qel_.GetSizes(&ports.inputCount, &ports.outputCount, nullptr, nullptr);
    // One time in sixteen a count is replaced by -1 to 6. The arrays below follow the changed
    // count, so reading as many values as the unit really has would show as an overrun.
    if (dice_.OneIn(16)) (Toss() ? ports.inputCount : ports.outputCount) = dice_.Below(8) - 1;
    ports.inputs = dice_.Array<double>(ports.inputCount);
    ports.outputs = dice_.Array<double>(ports.outputCount);
    return ports;
  }

  void StartQelRun() {
    const auto [inputCount, outputCount, inputs, outputs] = QelPorts();
    const double printInterval = writesResults_ ? dice_.OneOf(printIntervals) : -1;
    const double start = StartTime();
    const std::array reals{Toss() ? 1e30 : dice_.Any<double>(), Toss() ? 1e-7 : dice_.Any<double>()};
    // Braces evaluate left to right, whereas the order of a call's arguments is left open. Drawing
    // the options here keeps them the same for a seed with different compilers.
    const std::array options{dice_.Any<int>(), dice_.Any<int>(), dice_.Any<int>(), dice_.Any<int>(), dice_.Any<int>()};
    const int runType = dice_.OneIn(8) ? dice_.Any<int>() : dice_.OneOf(runTypes);
    bool started = false;
    if (dice_.OneIn(6)) {
      // InitializeConditions and InitModel report success with 1, but SetUpFixedStepSolver with 0.
      // The time moves to the new start only on success.
      started = qel_.InitializeConditions(start, outputCount, outputs) == 1;
    } else if (dice_.OneIn(3)) {
      started = qel_.SetUpFixedStepSolver(start, inputCount, outputCount, options[0], options[1], dice_.Any<double>(),
                                          printInterval) == 0;
    } else {
      started = qel_.InitModel(start, printInterval, reals[0], reals[1], options[0], options[1], options[2], options[3],
                               runType, options[4], inputCount, outputCount, inputs, outputs) == 1;
    }
    if (started) time_ = start;
  }

  void StepQelRun() {
    const auto [inputCount, outputCount, inputs, outputs] = QelPorts();
    // Mostly one step on from the time reached: from 0.002, a step of 1e-3 asks for 0.003. The
    // check below comes before the calls, so a far end leaves the library untouched.
    const double end = dice_.OneIn(16) ? dice_.Any<double>() : time_ + dice_.OneOf(stepSizes);
    if (IsLong(end)) return;
    if (dice_.OneIn(4)) qel_.Inputs(inputCount, inputs);
    const int result = dice_.OneIn(3)
                           ? qel_.Outputs(end, outputCount, outputs)
                           : (Toss() ? qel_.doAStep : qel_.doAStep2)(end, inputCount, outputCount, inputs, outputs);
    EXPECT_TRUE(result == 0 || result == 1) << result;
    if (result == 1) time_ = end;
  }

  void AccessQelParameter() {
    // The index is given and the remaining arguments are drawn by type. One time in sixteen it may
    // be negative or huge.
    const int index = dice_.OneIn(16) ? dice_.Any<int>() : dice_.Below(50);
    OneOf([&](auto function) { dice_.Call(function, index); }, qel_.GetParam_type, qel_.GetParam_int,
          qel_.GetParam_double, qel_.GetParam_string, qel_.SetParam_int, qel_.SetParam_double, qel_.SetParam_double,
          qel_.SetParam_string, qel_.FindParamFromVariable);
  }

  void ListQelPorts() {
    int count = 0;
    char **names = nullptr, **units = nullptr;
    int* const countPlace = dice_.OneIn(4) ? nullptr : &count;
    char*** const namesPlace = dice_.OneIn(4) ? nullptr : &names;
    (Toss() ? qel_.ModelGetInputVariables : qel_.ModelGetOutputVariables)(countPlace, namesPlace, nullptr);
    // Hands back the very places that the listing filled, including a withheld one. The units were
    // not asked for, so that pointer is still null.
    qel_.ModelFreeVariableLablesAndUnits(countPlace, namesPlace, Toss() ? &units : nullptr);
  }

  void CallAnotherQel() {
    // Ranges from -1 to 4 and is passed along with arrays of that length, so a negative size is
    // tried too.
    const int count = dice_.Below(6) - 1;
    // The first five cases need arguments that types alone cannot give, such as a harmless
    // directory or a buffer that matches its count. The other 11 of 16 draws go to functions whose
    // arguments are drawn in full.
    switch (dice_.Below(16)) {
      case 0:
        return ListQelPorts();
      case 1:
        return void(qel_.WorkingDir(Location()));
      case 2:
        return void(qel_.Installfprintf(Toss() ? Print : nullptr));
      case 3: {
        const int* indices = dice_.Array<int>(count);
        return void(qel_.GetDisplayVariableValues(count, indices, dice_.Array<double>(count)));
      }
      case 4: {
        const int code = dice_.Below(8) - 6;
        return void(qel_.GetErrorMsg(code, dice_.Array<char>(count), count));
      }
      default:
        OneOf([&](auto function) { dice_.Call(function); }, qel_.GetTemplateVersion, qel_.InitSizes, qel_.GetSizes,
              qel_.LoadParameters, qel_.ChangeOrAddRealGlobalParamValue, qel_.ChangeOrAddIntGlobalParamValue,
              qel_.ChangeOrAddTextGlobalParamValue, qel_.SetFinalTime, qel_.DisableOptimizedSolver,
              qel_.SetStabilizingOptions, qel_.SetMinDisHanOption, qel_.RequestSimulationInterupt, qel_.Derivatives,
              qel_.Terminate, qel_.SignalModelUnload);
    }
  }

  const QelLibrary qel_;
  const Fmi& fmi_;
  Dice dice_;
  // Has to be declared after qel_ and dice_, since members are initialized in this order and it
  // uses both. Libraries without Terminate write no results, and for them no toss is drawn.
  const bool writesResults_ = qel_.Terminate != nullptr && Toss();
  std::array<Slot, 2> slots_;
  double time_ = 0;  // that an older library's system has reached
};

}  // namespace

void AbuseThroughFmi(const host::Unit& unit, unsigned seed) {
  HostileMaster master(unit, seed);
  for (int call = 0; call < callsPerSeed; ++call) master.CallFmi();
}

void AbuseThroughFmiAndQel(const host::Unit& unit, unsigned seed) {
  HostileMaster master(unit, seed);
  // Half of the seeds keep to QEL calls, so that runs there get far without an FMI call in
  // between. The others toss for each call, and both interfaces then share the one time reached.
  const bool qelAlone = master.Toss();
  for (int call = 0; call < callsPerSeed; ++call) {
    if (qelAlone || master.Toss()) {
      master.CallQel();
    } else {
      master.CallFmi();
    }
  }
}

}  // namespace test
