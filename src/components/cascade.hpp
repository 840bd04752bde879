// The drive's two controllers, as a network that a model can be or extend. The output of the position controller is the
// set point of the speed controller.
//
//   reference ──▶(−)──▶ pid_1 ──▶(−)──▶ pid_3 ──▶ command
//                 ▲               ▲
//              position         speed
#pragma once

#include <algorithm>
#include <array>

#include "components/pid.hpp"
#include "components/signal.hpp"
#include "runtime/model/frame.hpp"

namespace qel::cascade {

constexpr Instance positionJunction{JUN3M, 2, "control01_3"};
constexpr Instance positionLoop{PID001, 1, "pid_1"};
constexpr Instance speedJunction{JUN3M, 1, "control01_2"};
constexpr Instance speedLoop{PID001, 2, "pid_3"};

// For a position in cm, a speed in rev/min and a torque in Nm.
inline constexpr ParameterValue tuning[] = {
    {positionLoop, "proportional_gain", "120000"},
    {positionLoop, "integral_gain", "300"},
    {positionLoop, "minimum", "-9000"},
    {positionLoop, "maximum", "10000"},
    {speedLoop, "proportional_gain", "0.5"},
    {speedLoop, "integral_gain", "0.5"},
    {speedLoop, "minimum", "-20"},
    {speedLoop, "maximum", "20"},
};

// The tuning, then the model's own values, as in `.parameterValues = tunedAnd<parameterValues>`. The definition names
// the model's own array, so that the build refuses one that leaves it out: a table made by a call is not seen so.
template <const auto& others>
inline constexpr auto tunedAnd = [] {
  std::array<ParameterValue, std::size(tuning) + std::size(others)> values;
  std::ranges::copy(others, std::ranges::copy(tuning, values.begin()).out);
  return values;
}();

// The model's states are the two integrals.
enum StateIndex : int { positionState, speedState };

// Each model numbers its variables in its own way; Index is its enumeration of them, with the names used here.
template <class Index>
class Controllers : public Network {
 public:
  using Network::Network;

  void Initialize(GlobalSystem&) {
    JUN3M_init(positionJunction);
    PID001_init(positionLoop_);
    JUN3M_init(speedJunction);
    PID001_init(speedLoop_);
  }

  template <class Frame>
  void Evaluate(Frame& frame) {
    frame.Assign(Index::positionError, v[Index::reference] - v[Index::position]);
    ControlPosition(frame);
    ControlSpeed(frame);
  }

  void Recompute(PartialFrame& frame, int changedState) {
    if (changedState == positionState) ControlPosition(frame);
    ControlSpeed(frame);
  }

 private:
  template <class Frame>
  void ControlPosition(Frame& frame) {
    frame.Block(positionLoop, [&] {
      v[Index::speedSetPoint] =
          PID001_calc(frame, positionLoop_, v[Index::positionError], v[Index::positionProportional],
                      PidIntegral{v[Index::positionIntegral], frame.derivatives[positionState]});
    });
    frame.Assign(Index::speedError, v[Index::speedSetPoint] - v[Index::speed]);
  }

  template <class Frame>
  void ControlSpeed(Frame& frame) {
    frame.Block(speedLoop, [&] {
      v[Index::command] = PID001_calc(frame, speedLoop_, v[Index::speedError], v[Index::speedProportional],
                                      PidIntegral{v[Index::speedIntegral], frame.derivatives[speedState]});
    });
  }

  PidController positionLoop_{Bind<positionLoop>()};
  PidController speedLoop_{Bind<speedLoop>()};
};

}  // namespace qel::cascade
