// The reference for the drive-train units: the arithmetic of one Euler step of Tamrelo's default plant and nothing
// else. There is no frame, no choice of mode, no branch locking and no check.
#pragma once

#include <array>

namespace bench {

class Yardstick {
 public:
  // The motor is held at about half of its maximum speed, where the arithmetic is at its cheapest. Within 7 rev/min of
  // that maximum, the tanh that fades the torque is no longer simply 1, and a step takes nearly twice as long.
  static constexpr double torqueDemand = 2;      // Nm
  static constexpr double supplyVoltage = 270;   // V
  static constexpr double loadVelocity = -0.01;  // m/s
  static constexpr double stepSize = 0x1p-20;    // s

  // Each step reads every parameter and input, and stores all 72 variables.
  void Run(int steps);

  double force() const;
  double current() const;

 private:
  struct Sensor {
    double offset = 0;
    double gain = 1;
  };

  void Step();

  std::array<double, 72> v_{};
  std::array<double, 4> inputs_{torqueDemand, supplyVoltage, loadVelocity, 0};
  double torque_ = 0;
  double torqueRate_ = 0;

  double efficiency_ = 0.8;
  double maximumTorque_ = 6;
  double maximumPower_ = 6000;
  double maximumSpeed_ = 10000;
  double timeConstant_ = 0.1;
  double minimumVoltage_ = 0.001;
  double minimumPower_ = 0.05;
  double ratio_ = 150;
  double pitch_ = 0.003;
  Sensor feedSensor_, returnSensor_, shaftSensor_, speedSensor_;
};

}  // namespace bench
