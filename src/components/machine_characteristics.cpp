/*
 * Turns the chosen data files or expressions into torque limits and losses that can be read at a
 * working point. CreateCharacteristics picks one entry from each choice table, and Create hands
 * its text, argument names and units to strinitu and keeps the object number. At later folds a
 * signed working point into the forward, positive-voltage quadrant, selects the values that the
 * characteristic depends on, and asks streval for the result. A failure at either stage ends the
 * run.
 */
#include "components/machine_characteristics.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "runtime/core/messages.hpp"
#include "runtime/data/characteristics/strinit.hpp"
#include "runtime/model/parameter_check.hpp"

namespace qel {
namespace {

using Argument = MachineCharacteristic::Argument;
using enum MachineCharacteristic::Argument;

// Indexed by Argument, as are the units below, so both must follow the order of that enumeration.
constexpr const char* argumentNames[] = {"W", "U", "Temp", "Torq"};
constexpr std::string_view argumentUnits[] = {"rev/min", "V", "degC", "Nm"};

// One static array per list of arguments, so the spans taken from it in the tables and in each
// characteristic stay valid for the run.
template <Argument... list>
constexpr std::array<Argument, sizeof...(list)> of{list...};

struct Choice {
  std::size_t text;  // among the machine's texts; that of the generator torque follows that of the motor torque
  std::span<const Argument> arguments;
};

// By axis order, and then by selector.
constexpr Choice torqueChoices[2][4] = {
    {{0, of<W>}, {8, of<W, U>}, {4, of<W, Temp>}, {10, of<W, U, Temp>}},
    {{0, of<W>}, {2, of<U, W>}, {4, of<W, Temp>}, {6, of<U, W, Temp>}},
};
constexpr Choice lossesChoices[2][4] = {
    {{16, of<W, Torq>}, {17, of<W, Torq, U>}, {18, of<W, Torq, Temp>}, {19, of<W, Torq, U, Temp>}},
    {{12, of<Torq, W>}, {13, of<U, Torq, W>}, {14, of<Torq, W, Temp>}, {15, of<U, Torq, W, Temp>}},
};

}  // namespace

void MachineCharacteristic::Create(GlobalSystem& system, const MachineParameters& machine, const std::string& text,
                                   std::string_view unit, std::span<const Argument> arguments) {
  VariableNames names;
  // The unit of the result comes first and those of the arguments follow: losses over W and Torq
  // give W, rev/min, Nm.
  std::vector units{unit};
  for (const Argument argument : arguments) {
    names.emplace_back(argumentNames[argument]);
    units.push_back(argumentUnits[argument]);
  }

  const bool cubic = machine.interpolation() == 2;
  const std::size_t ends = 2 * arguments.size();
  // Cubic interpolation fixes the boundary indicator at 1, so the linear out-of-range mode has no
  // effect there. The discontinuity parameter, 1 or 2, becomes a flag of 0 or 1.
  const SplineSettings settings{.boundaryIndicators = std::vector(ends, cubic ? 1 : machine.linearOutOfRange()),
                                .extrapolationModes = std::vector(ends, machine.cubicOutOfRange()),
                                .boundaryValues = std::vector(ends, 0.0),
                                .discontinuityFlag = machine.discontinuityHandling() - 1};
  int dimension = static_cast<int>(arguments.size());
  const int object =
      strinitu(system, text, dimension, names, cubic ? Interpolation::cubic : Interpolation::linear, settings, units);
  // A negative number means failure and leaves object_ empty, which RequireCreated reports.
  if (object >= 0) object_ = object;
  arguments_ = arguments;
}

void MachineCharacteristic::RequireCreated(const Instance& machine) const {
  if (object_) return;
  MessageFprintf(stderr, "\nError in %s instance %d strinit initialization of %s datafile or expression.\n",
                 machine.type.code, machine.number, title_);
  TerminateRun();
}

double MachineCharacteristic::At(const Evaluation& evaluation, const Instance& machine,
                                 const MachinePoint& point) const {
  const double omega = point.omega();
  // Stands in the order of Argument, which indexes it below. Torque changes sign with the
  // direction of rotation, so motoring stays motoring: -100 rad/s with 5 Nm is looked up at about
  // 954.9 rev/min and -5 Nm. Standstill counts as forward.
  const std::array offered = {std::abs(omega) * 30 / std::numbers::pi, std::abs(point.voltage), point.temperature,
                              omega >= 0 ? point.torque : -point.torque};
  std::array<double, offered.size()> inputs{};
  for (std::size_t i = 0; i < arguments_.size(); ++i) inputs[i] = offered[arguments_[i]];

  double value = 0;
  if (object_ && streval(evaluation.system, *object_, std::span(inputs).first(arguments_.size()), {&value, 1})) {
    return value;
  }
  MessageFprintf(stderr, "\nError in %s instance %d streval evaluation of %s.\n", machine.type.code, machine.number,
                 title_);
  TerminateRun();
}

MachineCharacteristics CreateCharacteristics(GlobalSystem& system, const MachineParameters& machine) {
  const int order = machine.axisOrder();
  // Selectors count from 1. Axis order 2 with selector 2 gives text 2 over U and W for the motor,
  // and text 3 for the generator.
  const Choice& torque = torqueChoices[order - 1][machine.torqueAxes(order) - 1];
  const Choice& losses = lossesChoices[order - 1][machine.lossesAxes(order) - 1];

  MachineCharacteristics made;
  made.generatorTorque.Create(system, machine, machine.texts[torque.text + 1], "Nm", torque.arguments);
  made.motorTorque.Create(system, machine, machine.texts[torque.text], "Nm", torque.arguments);
  made.generatorTorque.RequireCreated(machine);
  made.motorTorque.RequireCreated(machine);
  made.losses.Create(system, machine, machine.texts[losses.text], "W", losses.arguments);
  made.losses.RequireCreated(machine);
  return made;
}

}  // namespace qel
