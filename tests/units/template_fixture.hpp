// What the tests of the two templates share.
#pragma once

#include <gmock/gmock.h>

#include <filesystem>
#include <optional>
#include <string>

#include "host/instance.hpp"
#include "tests/support/address_space_limit.hpp"
#include "tests/support/fifo_writer.hpp"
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

// The machine's loss map, and one that needs the units file, as only the newer units have it built in.
inline const std::string lossMap = "libemd/data/TM_Losses_WT_2.data";
inline const std::string lossMapInKilowatts =
    "# Table format: 2D\n# table_unit = kW\n2 2\n0 20000\n-500 500\n1 1 1 1\n";

// What a unit says of a file that it passes over, with the system's reason, or without one for what is no regular file.
inline std::string PassedOver(const std::string& path, const std::string& reason = "") {
  if (reason.empty()) return "\nWarning: file '" + path + "' exists but cannot be read; it is passed over.\n";
  return "\nWarning: file '" + path + "' cannot be read (" + reason + "); it is passed over.\n";
}

// The two kinds of special file that a unit once waited for or read without end.
enum class Special { fifo, endless };

// An installation in $QEL with a special file in place of one of its files. Its FIFO is let go by a writer, and memory
// runs out soon, so that a reader that waits or reads without end fails instead of hanging or filling the machine.
class SpecialInstallation {
 public:
  SpecialInstallation(const std::string& name, Special kind) : path(directory.Path(name)) {
    if (kind == Special::fifo) {
      writer_.emplace(directory.MakeFifo(name));
    } else {
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      std::filesystem::create_symlink("/dev/zero", path);
    }
  }

  const ScratchDirectory directory;
  const std::string path;

 private:
  ScopedVariable root_{"QEL", directory.path()};
  std::optional<FifoWriter> writer_;
  AddressSpaceLimit memory_{256 << 20};
};

// With this variable set, instantiation has nothing to warn of.
class TemplateTest : public testing::Test {
  ScopedVariable installation_{"QEL", "/nonexistent"};
};

}  // namespace test
