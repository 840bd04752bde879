// An instance's copies of the global parameters. The table itself belongs to the library's system, which may be gone,
// and to which a QEL host may add; the copies keep the places that the value references count.
#pragma once

#include <string>
#include <vector>

#include "fmu/common/logger.hpp"
#include "runtime/core/global_system.hpp"

namespace qel {

template <class Value>
struct GlobalParamView {
  std::vector<std::string> names;
  std::vector<Value> values;
};

struct GlobalParamViews {
  // Copies the table and empties it. The start of a run declares the parameters again, after those that were set.
  void Build(GlobalSystem& system);

  // Takes each value again by its name, and warns of a name that the table has lost.
  void Refresh(GlobalSystem& system, const Logger& logger);

  GlobalParamView<double> reals;
  GlobalParamView<std::string> texts;
};

}  // namespace qel
