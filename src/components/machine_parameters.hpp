// The parameters of EMDTMF01, the electric machine. Speeds are given in rev/min and converted where they are used.
#pragma once

#include <algorithm>
#include <array>

#include "components/conversions.hpp"
#include "runtime/model/component.hpp"

namespace qel {

// Lists the electric machine's parameters with type, name, title, unit and default, and gives
// access to them through named methods. The methods look entries up by the name string, so a name
// changed here must change there too. The text entries are also addressed by position:
// CreateCharacteristics counts them from 0, with each generator torque right after its motor
// torque and the losses from 12 on, so they cannot be reordered freely. The list of the older
// revision is derived from this one, which keeps the two in step.
inline constexpr Parameter machineParameters[] = {
    {ParamType::real, "efficiency", "constant efficiency", "", "0.8"},
    {ParamType::real, "maximum_torque", "maximum torque", "Nm", "6"},
    {ParamType::real, "maximum_power", "maximum power", "W", "6000"},
    {ParamType::real, "maximum_speed", "maximum rotor relative speed", "rev/min", "10000"},
    {ParamType::real, "time_constant", "torque time constant", "s", "0.1"},
    {ParamType::real, "transition_speed", "minimum speed for motor/generator transition", "rev/min", "0.1"},
    {ParamType::real, "minimum_voltage", "minimum voltage", "V", "0.001"},
    {ParamType::real, "minimum_power", "minimum power for efficiency calculation", "W", "0.05"},

    {ParamType::integer, "characterization", "characterization type (1 analytical, 2 characteristics)", "", "1"},
    {ParamType::integer, "axis_order", "data axis order (1 speed first, 2 voltage first)", "", "1"},
    {ParamType::integer, "torque_axes_2", "torque limits for axis order 2 (1 W, 2 U W, 3 W Temp, 4 U W Temp)", "", "1"},
    {ParamType::integer, "torque_axes_1", "torque limits for axis order 1 (1 W, 2 W U, 3 W Temp, 4 W U Temp)", "", "1"},
    {ParamType::integer, "losses_axes_2",
     "losses for axis order 2 (1 Torq W, 2 U Torq W, 3 Torq W Temp, 4 U Torq W Temp)", "", "1"},
    {ParamType::integer, "losses_axes_1",
     "losses for axis order 1 (1 W Torq, 2 W Torq U, 3 W Torq Temp, 4 W Torq U Temp)", "", "1"},
    {ParamType::integer, "interpolation", "interpolation type (1 linear, 2 cubic)", "", "1"},
    {ParamType::integer, "linear_out_of_range", "linear data out of range mode (1 extrapolate, 2 hold)", "", "1"},
    {ParamType::integer, "discontinuity_handling", "discontinuity handling (1 off, 2 on)", "", "2"},
    {ParamType::integer, "cubic_out_of_range", "cubic data out of range mode (1 linear, 2 cubic)", "", "1"},
    {ParamType::integer, "transition_type", "motor/generator transition type (1 sign of speed, 2 smooth, 3 hysteresis)",
     "", "2"},

    // Each is the name of a data file, or an expression in the arguments that its title lists.
    {ParamType::text, "motor_torque_W", "motor torque (W)", "", "$QEL/libemd/data/TM_TorqueMax_W.data"},
    {ParamType::text, "generator_torque_W", "generator torque (W)", "", "$QEL/libemd/data/TM_TorqueMin_W.data"},
    {ParamType::text, "motor_torque_UW", "motor torque (U, W)", "", "$QEL/libemd/data/TM_TorqueMax_UW.data"},
    {ParamType::text, "generator_torque_UW", "generator torque (U, W)", "", "$QEL/libemd/data/TM_TorqueMin_UW.data"},
    {ParamType::text, "motor_torque_WTemp", "motor torque (W, Temp)", "", "$QEL/libemd/data/TM_TorqueMax_WTemp.data"},
    {ParamType::text, "generator_torque_WTemp", "generator torque (W, Temp)", "",
     "$QEL/libemd/data/TM_TorqueMin_WTemp.data"},
    {ParamType::text, "motor_torque_UWTemp", "motor torque (U, W, Temp)", "", "$QEL/libemd/data/TM_TorqueMax_UWT.data"},
    {ParamType::text, "generator_torque_UWTemp", "generator torque (U, W, Temp)", "",
     "$QEL/libemd/data/TM_TorqueMin_UWT.data"},
    {ParamType::text, "motor_torque_WU", "motor torque (W, U)", "", "$QEL/libemd/data/TM_TorqueMax_WU.data"},
    {ParamType::text, "generator_torque_WU", "generator torque (W, U)", "", "$QEL/libemd/data/TM_TorqueMin_WU.data"},
    {ParamType::text, "motor_torque_WUTemp", "motor torque (W, U, Temp)", "",
     "$QEL/libemd/data/TM_TorqueMax_WUTemp.data"},
    {ParamType::text, "generator_torque_WUTemp", "generator torque (W, U, Temp)", "",
     "$QEL/libemd/data/TM_TorqueMin_WUTemp.data"},
    {ParamType::text, "losses_TW", "losses (Torq, W)", "", "$QEL/libemd/data/TM_Losses_W.data"},
    {ParamType::text, "losses_UTW", "losses (U, Torq, W)", "", "$QEL/libemd/data/TM_Losses_UW.data"},
    {ParamType::text, "losses_TWTemp", "losses (Torq, W, Temp)", "", "$QEL/libemd/data/TM_Losses_WT.data"},
    {ParamType::text, "losses_UTWTemp", "losses (U, Torq, W, Temp)", "", "$QEL/libemd/data/TM_Losses_UWT.data"},
    {ParamType::text, "losses_WT", "losses (W, Torq)", "", "$QEL/libemd/data/TM_Losses_WT_2.data"},
    {ParamType::text, "losses_WTU", "losses (W, Torq, U)", "", "$QEL/libemd/data/TM_Losses_WTU.data"},
    {ParamType::text, "losses_WTTemp", "losses (W, Torq, Temp)", "", "$QEL/libemd/data/TM_Losses_WTTemp.data"},
    {ParamType::text, "losses_WTUTemp", "losses (W, Torq, U, Temp)", "", "$QEL/libemd/data/TM_Losses_WTUTemp.data"},
};

// The older revision computes no efficiency, and so has no minimum power.
inline constexpr auto olderMachineParameters = [] {
  // The size allows for exactly one entry to be removed. If the name were no longer in the list,
  // the copy would run past the end, which stops the build because this is evaluated at compile
  // time.
  std::array<Parameter, std::size(machineParameters) - 1> parameters{};
  std::ranges::remove_copy(machineParameters, parameters.begin(), "minimum_power", &Parameter::name);
  return parameters;
}();

// Both revisions carry the same code, so messages that print it do not tell them apart; the length
// of the parameter list does.
constexpr ComponentType EMDTMF01{"EMDTMF01", machineParameters};
constexpr ComponentType olderEMDTMF01{"EMDTMF01", olderMachineParameters};

// Serves both revisions. Of the real values, the two speeds are converted to rad/s, and the others
// keep the unit of their entry in the list.
struct MachineParameters : Component<machineParameters> {
  // The numbers are those a user enters for transition_type, so transition() can be compared with
  // them directly.
  enum Transition : int { signOfSpeed = 1, smooth = 2, hysteresis = 3 };

  using Component::Component;

  double efficiency() const { return Real("efficiency"); }
  double maximumTorque() const { return Real("maximum_torque"); }
  double maximumPower() const { return Real("maximum_power"); }
  // The default of 10000 rev/min becomes about 1047.2 rad/s.
  double maximumSpeed() const { return Real("maximum_speed") * radPerSecondPerRpm; }
  double timeConstant() const { return Real("time_constant"); }
  // In rad/s, so it compares with MachinePoint::omega() and not with MachinePoint::speed. The
  // default of 0.1 rev/min is about 0.0105 rad/s.
  double transitionSpeed() const { return Real("transition_speed") * radPerSecondPerRpm; }
  double minimumVoltage() const { return Real("minimum_voltage"); }
  // The older revision has no such entry; HasMinimumPower tells whether it is there.
  double minimumPower() const { return Real("minimum_power"); }

  int characterization() const { return Integer("characterization"); }
  int axisOrder() const { return Integer("axis_order"); }
  // An order other than 2 reads the selector of order 1. The same number can mean different
  // arguments: 2 stands for W, U in order 1 and for U, W in order 2, which are different texts.
  int torqueAxes(int order) const { return order == 2 ? Integer("torque_axes_2") : Integer("torque_axes_1"); }
  // Follows the same rule as torqueAxes. Selector 3 stands for W, Torq, Temp in order 1, which is
  // text 18, and for Torq, W, Temp in order 2, which is text 14.
  int lossesAxes(int order) const { return order == 2 ? Integer("losses_axes_2") : Integer("losses_axes_1"); }
  // MachineCharacteristic::Create takes 2 as cubic and any other value as linear.
  int interpolation() const { return Integer("interpolation"); }
  // Create uses this for linear interpolation and replaces it by 1 for cubic.
  int linearOutOfRange() const { return Integer("linear_out_of_range"); }
  int discontinuityHandling() const { return Integer("discontinuity_handling"); }
  // Create passes this on for both ends of each argument's axis, whichever interpolation is
  // chosen.
  int cubicOutOfRange() const { return Integer("cubic_out_of_range"); }
  int transition() const { return Integer("transition_type"); }

  bool IsAnalytical() const { return characterization() == 1; }
  // The older list is shorter by one entry. A parameter added to the full list enters the older
  // one too, so the comparison of lengths still holds.
  bool HasMinimumPower() const { return type.parameters.size() == std::size(machineParameters); }
};

}  // namespace qel
