// One unit on its own: two masses on springs and dampers, coupled by a stiff spring. The first is let go 1 m out.

#include <cstdio>

#include "examples/recorder.hpp"

int main() try {
  host::Instance masses(host::BuiltUnit("Corvath"));
  example::Recorder recorder("two_masses", 0.01,
                             {{"x1", masses["x1"]}, {"v1", masses["v1"]}, {"x2", masses["x2"]}, {"v2", masses["v2"]}});

  constexpr double step = 0.01;
  masses.Initialize({.tolerance = 1e-9});
  recorder.Sample(0);
  while (masses.time() < 10 - step / 2) {
    masses.Step(step);
    recorder.Sample(masses.time());
  }
  recorder.Report(1);
} catch (const std::exception& error) {
  std::fprintf(stderr, "%s\n", error.what());
  return 1;
}
