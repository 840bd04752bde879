// A unit's model description, derived from its model's tables. This is part of the generator, not of the unit.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>

#include "fmu/common/component.hpp"
#include "fmu/common/guard.hpp"
#include "fmu/common/simulation.hpp"
#include "fmu/common/utf8.hpp"
#include "platform/c_locale.hpp"
#include "runtime/core/messages.hpp"

namespace qel {
namespace {

using enum ValueReferenceClass;
using fmi::Causality;
using fmi::Variability;

struct Setting {
  const char* name;
  const char* title;
  const char* unit = "";
};

// Entry i names SolverSettings::reals[i], so the order must follow that array. One entry too many
// does not compile, but one too few does: it leaves a null name, from which AddSettings would
// build a string.
constexpr Setting realSettings[SolverSettings::realCount] = {
    {"max_step", "maximum time step of the variable-step solver", "s"},
    {"tolerance", "tolerance of the variable-step solver, and of the match between communication points"},
    {"fixed_step", "step of the fixed-step solver", "s"},
};

// Parallel to SolverSettings::integers in the same way. The run_type text describes a sum of
// flags: 33 is 1 + 32, a continuation with a fixed step, and 97 adds 64 to take that step by
// Runge-Kutta.
constexpr Setting integerSettings[SolverSettings::integerCount] = {
    {"error_test", "error test (0 mixed, 1 relative, 2 absolute); the older units always use 0"},
    {"restart_message", "message with each output at a restart (2 none)"},
    {"restart_output", "output at each restart of the solver (0 no, 1 yes)"},
    {"statistics", "statistics at the end of a variable-step run (0 no, 1 yes)"},
    {"run_type",
     "sum of 1 continuation, 2 old final values, 4 stabilizing, 8 dynamic, 16 hold inputs, 32 fixed step, "
     "64 Runge-Kutta instead of Adams-Bashforth, 256 full Jacobian"},
    {"step_limit", "no step longer than one second (0 no, 1 yes)"},
    {"fixed_order", "order of the fixed-step solver (1 to 4)"},
};

// The print hook while the description is made. Text for stdout is dropped and counted as 0
// characters written; text for other streams, stderr included, is printed as usual.
int PrintErrorsOnly(std::FILE* stream, const char* format, va_list arguments) {
  return stream == stdout ? 0 : std::vfprintf(stream, format, arguments);
}

std::string Title(std::string_view title, const Instance& owner) {
  return std::string(title) + " of " + InstanceName(owner);
}

// Whether the list has an entry for this variable, matched by variable index. It serves the fixed
// variables and the states alike.
template <class Preset>
bool Presets(std::span<const Preset> presets, const Variable& variable) {
  return std::ranges::find(presets, variable.index, &Preset::variable) != presets.end();
}

// Lists the variables of a model whose parameters have been read, so that the start values are those that a run uses.
class VariableList {
 public:
  explicit VariableList(Simulation& simulation, const SolverSettings& settings)
      : definition_(simulation.model->definition()) {
    AddPorts();
    AddParameters(simulation.model->parameters());
    AddGlobalParameters(*simulation.system);
    AddSettings(settings);
    if (showsStates_) AddStates();
    AddVariables();
  }

  const std::vector<fmi::ScalarVariable>& variables() const { return variables_; }

 private:
  using Type = decltype(fmi::ScalarVariable::type);

  // Components check their parameters, and derive constants from them, only when a run starts. So none is tunable.
  void Add(std::string_view name, ValueReference reference, std::string_view title, Causality causality, Type type) {
    const Variability variability = causality == Causality::parameter ? Variability::fixed : Variability::continuous;
    // Names and titles arrive in Latin-1 and become UTF-8 here, so callers must pass them
    // unconverted; a second conversion would garble characters beyond ASCII.
    variables_.push_back(
        {Latin1ToUtf8(name), reference.bits(), Latin1ToUtf8(title), causality, variability, std::move(type)});
  }

  void AddPorts() {
    for (int i = 0; const Port& port : definition_.inputs) {
      Add(port.name, {input, i++}, port.title, Causality::input, fmi::Real{0.0, std::string(port.unit)});
    }
    // Outputs count from 0 again, since the class is part of the reference: {input, 0} and
    // {output, 0} are different variables. Unlike an input, an output is given no start value.
    for (int i = 0; const Port& port : definition_.outputs) {
      Add(port.name, {output, i++}, port.title, Causality::output, fmi::Real{.unit = std::string(port.unit)});
    }
  }

  static Type ValueOf(ParamRegistry& registry, int index, std::string_view unit) {
    // The registry is asked for one type after another, and the first that it grants becomes the
    // type in the description. What is neither integer nor text is listed as real.
    if (int value; registry.GetIntParam(index, value) == ParamResult::ok) return fmi::Integer{value};
    if (const char* text; registry.GetTextParam(index, text) == ParamResult::ok) return fmi::String{Latin1ToUtf8(text)};
    double value = 0;
    registry.GetRealParam(index, value);
    return fmi::Real{value, std::string(unit)};
  }

  void AddParameters(ParamRegistry& registry) {
    // The position in ListParameters is both the index in the reference and the index in the
    // registry, so the two must number the parameters alike. The initial value of a state with
    // path p is listed as initial_p, which keeps it apart from an entry for p itself.
    for (int i = 0; const auto& [entry, owner, declared] : ListParameters(definition_)) {
      const bool initial = entry.type == ParamType::stateInitialValue;
      Add((initial ? "initial_" : "") + DataPath(declared.name, owner), {parameter, i},
          (initial ? "initial " : "") + Title(declared.title, owner), Causality::parameter,
          ValueOf(registry, i, declared.unit));
      ++i;
    }
  }

  void AddGlobalParameters(GlobalSystem& system) {
    for (int i = 0; const std::string& name : GetRealGlobalParamNames(system)) {
      Add(name + "@global", {globalParameter, i}, "global parameter " + name, Causality::parameter,
          fmi::Real{GetRealGlobalParamValues(system)[i]});
      ++i;
    }
  }

  void AddSettings(const SolverSettings& settings) {
    const auto add = [this](const Setting& listed, int index, Type type) {
      Add(std::string(listed.name) + "@solver", {setting, index}, listed.title, Causality::parameter, std::move(type));
    };
    // Both loops count from 0 under the same class, so max_step and error_test share the reference
    // {setting, 0}. Only the type tells them apart: one is reached through fmi2GetReal, the other
    // through fmi2GetInteger.
    for (int i = 0; i < SolverSettings::realCount; ++i) {
      add(realSettings[i], i, fmi::Real{settings.reals[i], realSettings[i].unit});
    }
    for (int i = 0; i < SolverSettings::integerCount; ++i) {
      add(integerSettings[i], i, fmi::Integer{settings.integers[i]});
    }
  }

  void AddStates() {
    for (int i = 0; i < std::ssize(definition_.states); ++i) {
      const Variable& carrier = definition_.variables[definition_.states[i].variable];
      const std::string name = DataPath(carrier.name, carrier.owner), title = Title(carrier.title, carrier.owner);
      const std::string unit(carrier.unit);
      Add(name, {state, i}, title, Causality::local, fmi::Real{.unit = unit});
      // State i and derivative i share the index, and derivativeOf holds the state's whole
      // reference, not its position in the list. The unit is extended as text: m becomes m/s, and
      // m/s becomes m/s/s, while an empty unit stays empty.
      Add("der(" + name + ")", {derivative, i}, "rate of change of " + title, Causality::local,
          fmi::Real{.unit = unit.empty() ? "" : unit + "/s", .derivativeOf = ValueReference(state, i).bits()});
    }
  }

  // Each name is listed once: that of a fixed variable as its parameter, and that of a state as the state.
  void AddVariables() {
    for (const Variable& listed : definition_.variables) {
      if (listed.hidden() || Presets(definition_.fixedVariables, listed)) continue;
      // Where states are not shown, their variables stay in this list like the others.
      if (showsStates_ && Presets(definition_.states, listed)) continue;
      Add(DataPath(listed.name, listed.owner), {variable, listed.index}, Title(listed.title, listed.owner),
          Causality::local, fmi::Real{.unit = std::string(listed.unit)});
    }
  }

  const ModelDefinition& definition_;
  const bool showsStates_ = unitTemplate.capabilities.providesDirectionalDerivative;
  std::vector<fmi::ScalarVariable> variables_;
};

}  // namespace
}  // namespace qel

// Sets up a simulation only far enough to read the model's parameters; no run is started. A
// failure to read the defaults is thrown, so the caller gets no partial description. The guid is a
// hash of the XML text as it stands before the guid is assigned.
fmi::ModelDescription fmi::DescribeUnit() {
  using namespace qel;
  const ModelDefinition& definition = UnitDefinition();
  SetPrintHook(PrintErrorsOnly);

  SimOptions options;
  Simulation simulation(unitTemplate.revision);
  // Guard is given null because the system does not exist until the body makes it.
  const auto exit = Guard(nullptr, "DescribeUnit", [&] {
    simulation.system = simulation.model->ModelSetUpSystem(simulation.context);
    simulation.model->ReadModelParameters(*simulation.system);
  });
  // The optional is tested, not the code in it, so even an exit with code 0 counts as a failure.
  // The options are converted only if the setup came through.
  if (exit || !SimOptionsFromStrings(options, definition.options)) {
    throw std::runtime_error("the model's defaults cannot be read");
  }

  ModelDescription model{
      .modelIdentifier = definition.name,
      .description = std::string(definition.description),
      .capabilities = unitTemplate.capabilities,
      .coSimulation = CoSimulation{.canHandleVariableCommunicationStepSize = true},
      .logCategories = {{"error", "A call that failed"},
                        {"warning", "A doubtful argument, or a call that is not supported"},
                        {"stepping", "A step that was refused or shortened"},
                        {"model", "Messages of the components and the solvers"},
                        {"debug", "A trace of the calls, while debug logging is on"}},
      .defaultExperiment = {options.startTime, options.finalTime, options.tolerance, options.printInterval},
      .variables = VariableList(simulation, SolverSettings(options)).variables()};
  // The unit does not check it, but a master may use it to notice that the description has changed.
  model.guid = platform::Format("{%016zx}", std::hash<std::string>()(ToXml(model)));
  return model;
}
