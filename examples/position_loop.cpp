// A position loop made of three units: a controller drives the plant, which pushes a sliding load 1 cm along.

#include <cstdio>

#include "examples/recorder.hpp"

int main() try {
  host::Instance controller(host::BuiltUnit("Wendrix"));
  host::Instance plant(host::BuiltUnit("Tamrelo"));
  host::Instance load(host::BuiltUnit("Ulvenor"));

  Connect(controller["OUTPUT"], plant["torque_input"]);
  Connect(plant["ang_vel_out_rpm"], controller["VEL_FB"]);
  Connect(plant["F_OUT"], load["F_INPUT"]);
  Connect(load["V_OUTPUT"], plant["V_IN"]);
  Connect(load["X_OUTPUT"], plant["X_IN"]);
  Connect(load["X_AFTER_LOAD"], controller["POS_FB"]);

  controller["REFERENCE"].Set(1);
  plant["psu_vol_input_v"].Set(270);
  // By default the mass has no friction, which leaves this loop unstable at any step size.
  load["use_friction@mass_friction_endstops_1"].Set(2);
  load["viscous_coefficient@mass_friction_endstops_1"].Set(3e6);
  load["gain@displacementsensor2"].Set(100);  // the position in cm

  example::Recorder recorder("position_loop", 1e-3,
                             {{"X_AFTER_LOAD", load["X_AFTER_LOAD"]},
                              {"ang_vel_out_rpm", plant["ang_vel_out_rpm"]},
                              {"F_OUT", plant["F_OUT"]}});

  // Each unit takes its inputs just before its own step. With a longer step, the speed loop does not settle.
  const auto units = {&controller, &plant, &load};
  constexpr double step = 1e-5;
  for (host::Instance* unit : units) unit->Initialize();
  recorder.Sample(0);
  while (load.time() < 0.7 - step / 2) {
    for (host::Instance* unit : units) unit->Step(step);
    recorder.Sample(load.time());
  }
  recorder.Report(0.125);
} catch (const std::exception& error) {
  std::fprintf(stderr, "%s\n", error.what());
  return 1;
}
