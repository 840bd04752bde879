// Wendrix: a position controller whose output is the set point of a speed controller.
//
//   REFERENCE ──▶(−)──▶ pid_1 ──▶(−)──▶ pid_3 ──▶ OUTPUT
//                 ▲               ▲
//              POS_FB          VEL_FB

#include "components/pid.hpp"
#include "components/signal.hpp"
#include "runtime/model/frame.hpp"

namespace qel {
namespace wendrix {
namespace {

constexpr Instance positionJunction{JUN3M, 2, "control01_3"};
constexpr Instance positionLoop{PID001, 1, "pid_1"};
constexpr Instance speedJunction{JUN3M, 1, "control01_2"};
constexpr Instance speedLoop{PID001, 2, "pid_3"};

constexpr Instance instances[] = {positionLoop, speedLoop};

constexpr ParameterValue parameterValues[] = {
    {positionLoop, "proportional_gain", "120000"},
    {positionLoop, "integral_gain", "300"},
    {positionLoop, "minimum", "-9000"},
    {positionLoop, "maximum", "10000"},
    {speedLoop, "proportional_gain", "0.5"},
    {speedLoop, "integral_gain", "0.5"},
    {speedLoop, "derivative_gain", "0.2"},
    {speedLoop, "minimum", "-20"},
    {speedLoop, "maximum", "20"},
};

enum VariableIndex : int {
  speed,
  speedError,
  speedSetPoint,
  positionError,
  positionIntegral,
  positionProportional,
  command,
  speedIntegral,
  speedProportional,
  position,
  reference,
};

constexpr Variable variables[] = {
    {speed, unitInterface, "VEL_FB", "VEL_FB", "", 73},
    {speedError, speedJunction, "output", "output from summing junction", "", 32},
    {speedSetPoint, positionLoop, "v", "output from pid", "", 48},
    {positionError, positionJunction, "output", "output from summing junction", "", 67},
    {positionIntegral, positionLoop, "ipart", "integral part", "", 45},
    {positionProportional, positionLoop, "ppart", "proportional part", "", 46},
    {command, speedLoop, "v", "output from pid", "", 64},
    {speedIntegral, speedLoop, "ipart", "integral part", "", 61},
    {speedProportional, speedLoop, "ppart", "proportional part", "", 62},
    {position, unitInterface, "POS_FB", "POS_FB", "", 74},
    {reference, unitInterface, "REFERENCE", "REFERENCE", "", 75},
};

enum StateIndex : int { positionState, speedState };
constexpr PresetVariable states[] = {{positionIntegral}, {speedIntegral}};

constexpr Port inputs[] = {
    {"VEL_FB", speed, "measured motor speed", "rev/min"},
    {"POS_FB", position, "measured position", ""},
    {"REFERENCE", reference, "position set point", ""},
};
constexpr Port outputs[] = {{"OUTPUT", command, "torque demand", "Nm"}};

class Cascade : public Network {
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
    frame.Assign(positionError, v[reference] - v[position]);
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
      v[speedSetPoint] = PID001_calc(frame, positionLoop_, v[positionError], v[positionProportional],
                                     PidIntegral{v[positionIntegral], frame.derivatives[positionState]});
    });
    frame.Assign(speedError, v[speedSetPoint] - v[speed]);
  }

  template <class Frame>
  void ControlSpeed(Frame& frame) {
    frame.Block(speedLoop, [&] {
      v[command] = PID001_calc(frame, speedLoop_, v[speedError], v[speedProportional],
                               PidIntegral{v[speedIntegral], frame.derivatives[speedState]});
    });
  }

  PidController positionLoop_{Bind(positionLoop)};
  PidController speedLoop_{Bind(speedLoop)};
};

constexpr ModelDefinition definition{
    .name = "Wendrix",
    .description = "Cascaded position and speed controllers",
    .instances = instances,
    .parameterValues = parameterValues,
    .variables = variables,
    .states = states,
    .inputs = inputs,
    .outputs = outputs,
    .options = fixedStepOptions,
    .make = MakeModel<Cascade, definition>,
};

}  // namespace
}  // namespace wendrix

const ModelDefinition& UnitDefinition() { return wendrix::definition; }

}  // namespace qel
