// What the tests of the two templates share.
#pragma once

#include <gmock/gmock.h>

#include <string>

#include "host/instance.hpp"
#include "tests/support/scratch.hpp"
#include "tests/units/probe/probe.hpp"

namespace host {

inline void PrintTo(const Message& message, std::ostream* stream) {
  *stream << message.status << " [" << message.category << "] " << message.text;
}

}  // namespace host

namespace test {

// "NewerProbe" or "OlderProbe".
inline host::Unit ProbeUnit(const std::string& name) { return host::Unit(PROBES "/" + name + ".fmu"); }

inline auto Logged(fmi2Status status, const std::string& category, const testing::Matcher<std::string>& text) {
  return testing::FieldsAre(status, category, text);
}

// Bits of "run_type@solver".
constexpr int stabilizing = 4, dynamic = 8, fixedStep = 32, rungeKutta = 64;

inline void UseFixedStep(host::Instance& instance, double step, int family = 0, int order = 1) {
  instance["run_type@solver"].Set(dynamic | fixedStep | family);
  instance["fixed_step@solver"].Set(step);
  instance["fixed_order@solver"].Set(order);
}

inline fmi2Status TryStep(host::Instance& instance, double time, double stepSize) {
  return instance.Try(&host::Fmi::DoStep, time, stepSize, fmi2True);
}

inline double LastTime(host::Instance& instance) {
  double time = 0;
  instance.Call(&host::Fmi::GetRealStatus, fmi2LastSuccessfulTime, &time);
  return time;
}

// With this variable set, instantiation has nothing to warn of.
class TemplateTest : public testing::Test {
  ScopedVariable installation_{"QEL", "/nonexistent"};
};

}  // namespace test
