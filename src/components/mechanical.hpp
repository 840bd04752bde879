// Mechanical sources, connectors and transmissions. Speeds of rotation are in rev/min. Equations that have no function
// here stand in the model.
#pragma once

#include <cmath>

#include "components/conversions.hpp"
#include "runtime/model/parameter_check.hpp"

namespace qel {

// A shaft that stands still; its speed and angle are fixed variables.
constexpr ComponentType W000{"W000"};
inline void W000_init(const Instance&) {}

// The free end of a rod; its force is a fixed variable.
constexpr ComponentType F000{"F000"};
inline void F000_init(const Instance&) {}

// A signal applied as a torque.
constexpr ComponentType TORQC{"TORQC"};
inline void TORQC_init(const Instance&) {}

// A shaft split into signals. TWSG01 takes the speed and gives the torque; TWSG02 is its counterpart.
constexpr ComponentType TWSG01{"TWSG01"};
inline void TWSG01_init(const Instance&) {}
constexpr ComponentType TWSG02{"TWSG02"};
inline void TWSG02_init(const Instance&) {}

// A rod split into signals. FVXSG1 takes the velocity and displacement and gives the force; FVXSG2 is its counterpart.
constexpr ComponentType FVXSG1{"FVXSG1"};
inline void FVXSG1_init(const Instance&) {}
constexpr ComponentType FVXSG2{"FVXSG2"};
inline void FVXSG2_init(const Instance&) {}

// An ideal reducer: port 1 turns faster by the ratio, and port 2 carries that much more torque.
inline constexpr Parameter reducerParameters[] = {{ParamType::real, "ratio", "reduction ratio", "", "150"}};
constexpr ComponentType RN001{"RN001", reducerParameters};

struct Reducer : Component<reducerParameters> {
  using Component::Component;
  double ratio() const { return Real("ratio"); }
};
inline void RN001_init(const Reducer& reducer) { ParameterCheck(reducer).Conclude(); }  // any ratio will do

// An ideal screw between a shaft and a rod. Its ratio, in metres per radian, is a signal.
constexpr ComponentType WTX02{"WTX02"};
inline void WTX02_init(const Instance&) {}

inline double ScrewSpeed(double velocity, double ratio) { return velocity * rpmPerRadPerSecond / ratio; }
inline double ScrewForce(double torque, double ratio) { return torque / ratio; }

// Ends the run, or else asks for the free evaluation that will.
void RefuseVanishingRatio(const Evaluation& evaluation, const Instance& screw);

inline void WTX02_calc(const Evaluation& evaluation, const Instance& screw, double ratio) {
  if (std::abs(ratio) < 1.0e-10) [[unlikely]] {
    RefuseVanishingRatio(evaluation, screw);
  }
}

}  // namespace qel
