// An elevator actuator made of five units. At 0.5 s the controller's set point steps to 1 cm of rod travel, and the
// motor swings the arm there.

#include <cstdio>

#include "examples/recorder.hpp"

int main() try {
  host::Instance supply(host::BuiltUnit("Varsk"));
  host::Instance controller(host::BuiltUnit("Brisota"));
  host::Instance motor(host::BuiltUnit("Pellaro"));
  host::Instance transmission(host::BuiltUnit("Quindle"));
  host::Instance arm(host::BuiltUnit("Hollind"));

  for (const char* potential : {"U_low", "U_high"}) Connect(supply[potential], motor[potential]);
  for (const char* current : {"I_low", "I_high"}) Connect(motor[current], supply[current]);
  Connect(controller["T_cmd"], motor["Tcmd"]);
  Connect(motor["T_shaft"], transmission["T_shaft"]);
  Connect(transmission["F_shaft"], arm["F_shaft"]);
  Connect(arm["x_shaft"], transmission["X_shaft"]);
  Connect(arm["v_shaft"], transmission["V_shaft"]);
  Connect(transmission["omega_shaft"], motor["Omega_shaft"]);
  Connect(transmission["x_measure"], controller["Position"]);
  Connect(transmission["omega_measure"], controller["Speed"]);

  example::Recorder recorder("elevator", 1e-3,
                             {{"x_measure", transmission["x_measure"]},
                              {"omega_measure", transmission["omega_measure"]},
                              {"T_shaft", motor["T_shaft"]},
                              {"I_high", motor["I_high"]},
                              {"arm_angle", arm["theta@rotaryload2ports_2"]}});

  // Each unit takes its inputs just before its own step. With a longer step, the speed loop does not settle.
  const auto units = {&supply, &controller, &motor, &transmission, &arm};
  constexpr double step = 1e-5;
  for (host::Instance* unit : units) unit->Initialize();
  recorder.Sample(0);
  while (arm.time() < 1.2 - step / 2) {
    for (host::Instance* unit : units) unit->Step(step);
    recorder.Sample(arm.time());
  }
  recorder.Report(0.25);
} catch (const std::exception& error) {
  std::fprintf(stderr, "%s\n", error.what());
  return 1;
}
