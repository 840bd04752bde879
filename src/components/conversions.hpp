// Factors between the units that variables and parameters are given in, and SI. They are the decimals that results
// have always been computed with, so none is the exact reciprocal of another.
#pragma once

namespace qel {

constexpr double radPerSecondPerRpm = 0.10471975511966;
constexpr double rpmPerRadPerSecond = 9.549296585513721;

}  // namespace qel
