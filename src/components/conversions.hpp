// Factors between the units that variables and parameters are given in, and SI. They are the decimals that results
// have always been computed with, so none is the exact reciprocal of another.
#pragma once

namespace qel {

inline constexpr double radPerSecondPerRpm = 0.10471975511966;
inline constexpr double rpmPerRadPerSecond = 9.549296585513721;
inline constexpr double perRadPerSecondFromPerRpm = 9.54929658551372;  // for a viscous coefficient
inline constexpr double radPerDegree = 0.0174532925199433;
inline constexpr double radPerRevolution = 6.28318530717959;

}  // namespace qel
