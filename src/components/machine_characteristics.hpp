// The electric machine's torque limits and losses as tables or expressions. They describe a machine that turns
// forwards on a positive voltage; the other quadrants follow by symmetry.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "components/machine_parameters.hpp"

namespace qel {

struct MachinePoint {
  double temperature = 0;  // degC
  double voltage = 0;      // V
  double speed = 0;        // rev/min, of the rotor relative to the casing
  double torque = 0;       // Nm

  double omega() const { return speed * radPerSecondPerRpm; }
};

class MachineCharacteristic {
 public:
  enum Argument { W, U, Temp, Torq };

  explicit MachineCharacteristic(const char* title) : title_(title) {}

  // The characteristic keeps these arguments, whatever a host does to the parameters that chose them.
  void Create(GlobalSystem& system, const MachineParameters& machine, const std::string& text, std::string_view unit,
              std::span<const Argument> arguments);

  // Both end the run if the characteristic could not be created, or was not.
  void RequireCreated(const Instance& machine) const;
  double At(const Evaluation& evaluation, const Instance& machine, const MachinePoint& point) const;

 private:
  const char* title_;
  std::optional<int> object_;
  std::span<const Argument> arguments_;
};

struct MachineCharacteristics {
  MachineCharacteristic generatorTorque{"maximum generator torque"};
  MachineCharacteristic motorTorque{"maximum motor torque"};
  MachineCharacteristic losses{"losses"};
};

// From the texts that the axis order and its two selectors choose, which must be in range. They last for the run.
MachineCharacteristics CreateCharacteristics(GlobalSystem& system, const MachineParameters& machine);

}  // namespace qel
