// The two rigs of examples/ as tables, for programs that need each drive-train unit with inputs that move as in use.
#pragma once

#include <deque>
#include <string_view>
#include <vector>

#include "host/instance.hpp"

namespace bench {

// A value given to a variable before the unit is initialised.
struct Setting {
  std::string_view variable;
  double value;
};

// One input and the output that feeds it. The receiving unit is the RigMember that holds the wire.
struct Wire {
  std::string_view input;
  std::string_view sourceUnit;
  std::string_view output;
};

struct RigMember {
  std::string_view unit;
  std::vector<Wire> wires;
  std::vector<Setting> settings;
};

struct RigPlan {
  // The order matters: a unit sees this step's outputs of the members before it, but the previous
  // step's outputs of those after it.
  std::vector<RigMember> members;  // in the order of their steps
  int steps;
};

// In seconds, so 120'000 steps make 1.2 s and 70'000 make 0.7 s.
constexpr double communicationStep = 1e-5;

// The wiring has loops. Varsk works with Pellaro's currents of the step before, while Pellaro gets
// the voltages that Varsk has just found.
inline const RigPlan elevator{
    {{"Varsk", {{"I_low", "Pellaro", "I_low"}, {"I_high", "Pellaro", "I_high"}}},
     {"Brisota", {{"Position", "Quindle", "x_measure"}, {"Speed", "Quindle", "omega_measure"}}},
     {"Pellaro",
      {{"U_low", "Varsk", "U_low"},
       {"U_high", "Varsk", "U_high"},
       {"Tcmd", "Brisota", "T_cmd"},
       {"Omega_shaft", "Quindle", "omega_shaft"}}},
     {"Quindle",
      {{"T_shaft", "Pellaro", "T_shaft"}, {"X_shaft", "Hollind", "x_shaft"}, {"V_shaft", "Hollind", "v_shaft"}}},
     {"Hollind", {{"F_shaft", "Quindle", "F_shaft"}}}},
    120'000};

// The sensor gain of 100 turns metres into centimetres, so the reference of 1 asks for 1 cm.
inline const RigPlan positionLoop{
    {{"Wendrix", {{"VEL_FB", "Tamrelo", "ang_vel_out_rpm"}, {"POS_FB", "Ulvenor", "X_AFTER_LOAD"}}, {{"REFERENCE", 1}}},
     {"Tamrelo",
      {{"torque_input", "Wendrix", "OUTPUT"}, {"V_IN", "Ulvenor", "V_OUTPUT"}, {"X_IN", "Ulvenor", "X_OUTPUT"}},
      {{"psu_vol_input_v", 270}}},
     {"Ulvenor",
      {{"F_INPUT", "Tamrelo", "F_OUT"}},
      {{"use_friction@mass_friction_endstops_1", 2},
       {"viscous_coefficient@mass_friction_endstops_1", 3e6},
       {"gain@displacementsensor2", 100}}}},
    70'000};

inline void Apply(const std::vector<Setting>& settings, host::Instance& instance) {
  // Settings are applied in order, so a later value for the same variable replaces an earlier one.
  for (const auto& [variable, value] : settings) instance[variable].Set(value);
}

// The units of a plan, wired and initialised.
class Rig {
 public:
  explicit Rig(const RigPlan& plan) {
    // All instances must exist before the first wire is connected, because a wire may name a later
    // member, as Varsk's wires name Pellaro.
    for (const RigMember& member : plan.members) instances_.emplace_back(host::BuiltUnit(member.unit));
    for (const auto& [unit, wires, settings] : plan.members) {
      for (const Wire& wire : wires) Connect(Find(wire.sourceUnit)[wire.output], Find(unit)[wire.input]);
      Apply(settings, Find(unit));
    }
    // Initialisation waits until every unit has its wires and settings.
    for (host::Instance& instance : instances_) instance.Initialize();
  }

  // Returns the first instance with this name, so a plan can hold a unit only once. An unknown
  // name throws.
  host::Instance& Find(std::string_view unit) {
    for (host::Instance& instance : instances_) {
      if (instance.unit().name() == unit) return instance;
    }
    throw host::Error("the rig has no " + std::string(unit));
  }

  std::deque<host::Instance>& instances() { return instances_; }

 private:
  // A deque does not move its elements when it grows at the end, so references to instances stay
  // valid.
  std::deque<host::Instance> instances_;
};

}  // namespace bench
