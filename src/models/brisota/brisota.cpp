// Brisota: the drive's cascade of controllers, with a position set point of its own that is made of stages.
//
//   signal03 ──▶(−)──▶ pid_1 ──▶(−)──▶ pid_3 ──▶ T_cmd
//                ▲               ▲
//             Position         Speed

#include "components/cascade.hpp"
#include "components/staged_signal.hpp"

namespace qel {
namespace brisota {
namespace {

using namespace cascade;

// The parameter texts, the variable table, the frame's block and the bound StagedSignal all refer
// to this one instance, so a change to its type or number reaches them together.
constexpr Instance profile{UD00, 1, "signal03"};

constexpr Instance instances[] = {profile, positionLoop, speedLoop};

// The set point steps from 0 to 1 at half a second.
constexpr ParameterValue parameterValues[] = {
    {profile, "stage1_duration", "0.5"},
    {profile, "stage2_start_value", "1"},
    {profile, "stage2_end_value", "1"},
};

enum VariableIndex : int {
  reference,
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
};

// The rows stand in the order of VariableIndex; keep the two in step when a variable is added.
constexpr Variable variables[] = {
    {reference, profile, "output", "user defined duty cycle output", "", 28},
    {speed, unitInterface, "Speed", "Speed", "", 83},
    {speedError, speedJunction, "output", "output from summing junction", "", 30},
    {speedSetPoint, positionLoop, "v", "output from pid", "", 46},
    {positionError, positionJunction, "output", "output from summing junction", "", 65},
    {positionIntegral, positionLoop, "ipart", "integral part", "", 43},
    {positionProportional, positionLoop, "ppart", "proportional part", "", 44},
    {command, speedLoop, "v", "output from pid", "", 62},
    {speedIntegral, speedLoop, "ipart", "integral part", "", 59},
    {speedProportional, speedLoop, "ppart", "proportional part", "", 60},
    {position, unitInterface, "Position", "Position", "", 82},
};

// Only the two integral parts are states. The errors, the proportional parts and the command have
// no entry here, so they follow from the inputs, the set point and these two.
constexpr StateVariable states[] = {{positionState, positionIntegral}, {speedState, speedIntegral}};

constexpr Port inputs[] = {
    {"Position", position, "measured position, in the unit of the set point; the default gains are for cm", "cm"},
    {"Speed", speed, "measured motor speed, positive when the position rises", "rev/min"},
};
constexpr Port outputs[] = {{"T_cmd", command, "torque demand, positive to raise the position", "Nm"}};

class ProfileFollower : public Controllers<VariableIndex> {
 public:
  using Controllers::Controllers;

  void Initialize(GlobalSystem& system) {
    UD00_init(profile_);
    Controllers::Initialize(system);
  }

  template <class Frame>
  void Evaluate(Frame& frame) {
    // The set point is written before the base class evaluates the loops, because the position
    // error starts from it. With a set point of 1 and a Position of 0.2 the error is 0.8; in the
    // reverse order the loops would read a reference that this evaluation had not yet refreshed.
    frame.Block(profile, [&] { v[reference] = UD00_calc(frame, profile_); });
    Controllers::Evaluate(frame);
  }

 private:
  StagedSignal profile_{Bind<profile>()};
};

constexpr ModelDefinition definition{
    .name = "Brisota",
    .description = "Staged position set point with cascaded position and speed controllers",
    .instances = instances,
    .parameterValues = tunedAnd<parameterValues>,
    .variables = variables,
    .states = states,
    .inputs = inputs,
    .outputs = outputs,
    .options = variableStepOptions,
    .make = MakeModel<ProfileFollower, definition>,
};

}  // namespace
}  // namespace brisota

// The definition has static storage, so the reference stays valid for the whole run. Each model
// source defines this same function, so a program linked from two of them would define it twice.
const ModelDefinition& UnitDefinition() { return brisota::definition; }

}  // namespace qel
