// The first two lines are units to convert between: by the embedded units file, and by the rest of the input as one.
#include <cmath>

#include "runtime/data/units/embedded_units.hpp"
#include "runtime/data/units/unit_conversion.hpp"
#include "tests/fuzz/harness.hpp"
#include "tests/fuzz/runtime.hpp"

namespace qel {
namespace {

void Convert(GlobalSystem& system, const std::string& from, const std::string& to) {
  const auto conversion = ConvertUnit(system, from, to);
  fuzz::Require(!conversion || std::isfinite((*conversion)(0)), "a conversion has a finite factor and offset");
}

// Kept, because loading the file takes a hundred times as long as a conversion.
struct EmbeddedUnits : fuzz::Runtime {
  EmbeddedUnits() { RegisterEmbeddedUnitsFile(system); }
};

void Read(std::string_view input) {
  const std::string from(fuzz::TakeLine(input));
  const std::string to(fuzz::TakeLine(input));
  static EmbeddedUnits embedded;
  SetGlobalSystem(&embedded.system);
  Convert(embedded.system, from, to);

  fuzz::Runtime installed;
  const std::string path = fuzz::AsFile(input, "QEL.units");
  LoadUnitsDatabase(installed.system, path.substr(0, path.rfind('/')));
  Convert(installed.system, from, to);
}

}  // namespace
}  // namespace qel

void fuzz::FuzzOne(std::string_view input) { qel::Read(input); }
