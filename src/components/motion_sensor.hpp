// Sensors of speed and displacement: signal = (sign·u − offset)·gain. Offset and gain are live; the sign is taken at
// the start of a run.
#pragma once

#include "runtime/model/parameter_check.hpp"

namespace qel {

inline constexpr Parameter speedSensorParameters[] = {
    {ParamType::real, "offset", "offset subtracted from the signed angular velocity", "rev/min", "0"},
    {ParamType::real, "gain", "gain for signal output", "", "1"},
    {ParamType::integer, "sign_convention", "sign convention (1 keeps the sign, 2 reverses it)", "", "2"},
};
// The names and their order match the speed table, over which MotionSensor is declared, but
// convention 1 here means the reverse of what it does there. DT000 takes the first two entries, so
// the sign convention must stay last.
inline constexpr Parameter displacementSensorParameters[] = {
    {ParamType::real, "offset", "offset subtracted from the displacement", "m", "0"},
    {ParamType::real, "gain", "gain for signal output", "", "1"},
    {ParamType::integer, "sign_convention", "sign convention (1 reverses the sign, 2 keeps it)", "", "2"},
};

constexpr ComponentType MECRSS0B{"MECRSS0B", speedSensorParameters};
constexpr ComponentType MECDS0A{"MECDS0A", displacementSensorParameters};
constexpr ComponentType DT000{"DT000", std::span(displacementSensorParameters).first(2)};

class MotionSensor : public Component<speedSensorParameters> {
 public:
  using Component::Component;

  // The offset comes off after the sign is applied: with sign -1, u = 100, offset 10 and gain 2
  // the signal is -220.
  double Signal(double u) const { return (sign_ * u - Real("offset")) * Real("gain"); }

  // Convention 2 gets the opposite of the sign passed in. MECDS0A passes -1, so its default
  // convention, 2, gives 1.
  void TakeSign(double signOfConvention1) {
    const int convention = Integer("sign_convention");
    ParameterCheck check(*this);
    check.RequireRange(convention, 1, 2, "sign convention: positive from");
    check.Conclude();
    sign_ = convention == 1 ? signOfConvention1 : -signOfConvention1;
  }

 private:
  // DT000 never calls TakeSign and relies on this 1.
  double sign_ = 1;
};

inline void MECRSS0B_init(MotionSensor& sensor) { sensor.TakeSign(1); }
inline void MECDS0A_init(MotionSensor& sensor) { sensor.TakeSign(-1); }
inline void DT000_init(const MotionSensor& sensor) { ParameterCheck(sensor).Conclude(); }  // it takes no sign

}  // namespace qel
