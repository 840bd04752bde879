// The electric machine's calculations in their order, as a network that a model extends with its connections. The
// machine's torque is the model's only state.
#pragma once

#include "components/machine.hpp"
#include "runtime/model/frame.hpp"

namespace qel {

enum MachineStateIndex : int { torqueState };

// Each model numbers its variables in its own way; Index is its enumeration of them, with the names used here.
template <class Index, const Instance& machine>
class MachineNetwork : public Network {
 public:
  using Network::Network;

  // Of all that depends on the torque, only the machine leads to its derivative.
  void Recompute(PartialFrame& frame, int) { ConvertPower(frame); }

 protected:
  void InitializeMachine(GlobalSystem& system) { EMDTMF01_init(system, machine_); }

  template <class Frame>
  void TakeVoltage(Frame& frame) {
    frame.Block(machine,
                [&] { v[Index::voltage] = EMDTMF01_calc_voltage(v[Index::port1Potential], v[Index::port2Potential]); });
  }

  template <class Frame>
  void LimitTorque(Frame& frame) {
    double& speed = v[Index::rotorSpeed];
    double& generator = v[Index::generatorLimit];
    double& motor = v[Index::motorLimit];
    frame.Block(machine, [&] { speed = EMDTMF01_calc_speed(v[Index::shaftSpeed], v[Index::casingSpeed]); });
    frame.Block(machine, [&] { generator = EMDTMF01_calc_tmaxgenerator(frame, machine_, point()); });
    frame.Block(machine, [&] { motor = EMDTMF01_calc_tmaxmotor(frame, machine_, point()); });
    frame.Block(machine,
                [&] { v[Index::maximumTorque] = EMDTMF01_calc_tmax(frame, machine_, speed, generator, motor); });
    frame.Block(machine,
                [&] { v[Index::minimumTorque] = EMDTMF01_calc_tmin(frame, machine_, speed, generator, motor); });
  }

  template <class Frame>
  void ConvertPower(Frame& frame) {
    double& losses = v[Index::losses];
    frame.Block(machine, [&] { losses = EMDTMF01_calc_losses(frame, machine_, point()); });
    frame.Block(machine, [&] { v[Index::current] = EMDTMF01_calc_current(frame, machine_, point(), losses); });
    if constexpr (requires { Index::efficiency; }) {
      frame.Block(machine, [&] { v[Index::efficiency] = EMDTMF01_calc_efficiency(machine_, point(), losses); });
    }
    frame.Block(machine, [&] {
      frame.derivatives[torqueState] =
          EMDTMF01_calc(frame, machine_, point(), v[Index::torqueDemand],
                        {v[Index::minimumTorque], v[Index::maximumTorque]}, losses, {v[Index::outputLosses]});
    });
  }

 private:
  MachinePoint point() const {
    return {v[Index::temperature], v[Index::voltage], v[Index::rotorSpeed], v[Index::torque]};
  }

  Machine machine_{Bind<machine>()};
};

}  // namespace qel
