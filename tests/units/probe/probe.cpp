/*
 * Describes and runs a one-state decay model that can be told to fail at a chosen point. The
 * constexpr tables declare its parameters, variables, state and ports, and definition ties them to
 * Decay, which UnitDefinition hands out. Initialize deals with the faults of the start and
 * registers the one for the end; Evaluate computes the derivative and then raises the faults that
 * belong to a run. The enum values index v and the derivatives, so enums and tables have to change
 * together.
 */
#include "tests/units/probe/probe.hpp"

#include <new>

#include "runtime/core/at_end.hpp"
#include "runtime/core/exit.hpp"
#include "runtime/core/messages.hpp"
#include "runtime/model/frame.hpp"
#include "runtime/model/parameter_check.hpp"

namespace qel {
namespace {

using probe::Fault;

constexpr Parameter parameters[] = {
    {ParamType::real, "rate", "rate of decay", "1/s", "whole"},
    {ParamType::integer, "fault", "when to fail", "", "0"},
    {ParamType::integer, "exit_code", "code of the exit", "", "1"},
    {ParamType::text, "note", "text to repeat at the start", "", ""},
};
constexpr Instance instances[] = {{{"PROBE", parameters}, 1, "probe"}};
// The default of "rate" is the expression "whole", which gives 2*0.5 = 1 per second. An Euler step
// of 0.25 without inflow therefore multiplies y by 1 - 0.25 = 0.75.
constexpr GlobalParameter globalParameters[] = {{"half", "0.5"}, {"whole", "2*half"}};

// qel_test.cpp reads evaluations by its number 2, so a new entry before it would shift that index.
enum VariableIndex : int { u, y, evaluations };
constexpr Variable variables[] = {
    {u, unitInterface, "u", "u", "", 1},
    {y, instances[0], "y", "level", "m", 2},
    {evaluations, instances[0], "evaluations", "count of evaluations", "", 3},
};
enum StateIndex : int { yState };
constexpr StateVariable states[] = {{yState, y, "1"}};
constexpr Port inputs[] = {{"u", u, "inflow", "m/s"}};
constexpr Port outputs[] = {{"y", y, "level", "m"}};

struct Probe : Component<parameters> {
  using Component::Component;

  double rate() const { return Real("rate"); }
  int fault() const { return Integer("fault"); }
  int exitCode() const { return Integer("exit_code"); }
  const std::string& note() const { return Text("note"); }
};

class Decay : public Network {
 public:
  using Network::Network;

  void Initialize(GlobalSystem& system) {
    v[evaluations] = 0;
    ParameterCheck(probe_).Conclude();  // a fault is chosen on purpose
    // The note goes through "%s" so that a percent sign in it is not taken for a conversion.
    if (!probe_.note().empty()) MessageFprintf(stderr, "%s", probe_.note().c_str());
    if (probe_.fault() == Fault::exitAtStart) Exit();
    if (probe_.fault() == Fault::slowStart) system.startEvaluation = true;
    if (probe_.fault() == Fault::exitAtEnd) InstallAtEnd(system, [this](int) { Exit(); });
  }

  template <class Frame>
  void Evaluate(Frame& frame) {
    // Counted before the checks below, so an evaluation that then fails is counted too.
    ++v[evaluations];
    frame.Block(instances[0], [&] { frame.derivatives[yState] = v[u] - probe_.rate() * v[y]; });
    if (probe_.fault() == Fault::exitInLinearisation && frame.evaluation.system.runFlags.IsLinearizationRunning())
      Exit();
    // The linearisation fault stands above this line because it does not depend on the time.
    if (frame.evaluation.time < 0.5) return;
    if (probe_.fault() == Fault::exitInStep) Exit();
    if (probe_.fault() == Fault::noMemoryInStep) throw std::bad_alloc();
    if (probe_.fault() == Fault::warnInStep) MessageFprintf(stderr, "late");
  }

  void Recompute(PartialFrame& frame, int) { Evaluate(frame); }

 private:
  void Exit() const {
    MessageFprintf(stderr, "The probe gives up.\n");
    SystemExit(probe_.exitCode());
  }

  Probe probe_{Bind<instances[0]>()};
};

constexpr ModelDefinition definition{
    .name = PROBE_NAME,
    .instances = instances,
    .globalParameters = globalParameters,
    .variables = variables,
    .states = states,
    .inputs = inputs,
    .outputs = outputs,
    .options = variableStepOptions,
    .make = MakeModel<Decay, definition>,
};

}  // namespace

const ModelDefinition& UnitDefinition() { return definition; }

}  // namespace qel
