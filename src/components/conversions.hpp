// Factors between the units that variables and parameters are given in, and SI. They are the decimals that results
// have always been computed with, so none is the exact reciprocal of another.
#pragma once

namespace qel {

constexpr double radPerSecondPerRpm = 0.10471975511966;
constexpr double rpmPerRadPerSecond = 9.549296585513721;
constexpr double perRadPerSecondFromPerRpm = 9.54929658551372;  // for a viscous coefficient
constexpr double radPerDegree = 0.0174532925199433;
constexpr double radPerRevolution = 6.28318530717959;

}  // namespace qel
