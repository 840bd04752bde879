/*
 * Keeps an instance's copies of the global parameters in a fixed order while the system's table
 * may change. Build has to copy before it resets the table, and Refresh later fetches the values
 * again by name.
 */
#include "fmu/older/global_param_views.hpp"

#include <span>

#include "fmu/common/utf8.hpp"
#include "runtime/core/text.hpp"

namespace qel {
namespace {

template <class Value>
GlobalParamView<Value> Copy(std::span<const std::string> names, std::span<const Value> values) {
  return {{names.begin(), names.end()}, {values.begin(), values.end()}};
}

template <class Value>
void Update(GlobalParamView<Value>& view, std::span<const std::string> names, std::span<const Value> values,
            const Logger& logger, const char* prefix, const char* kind) {
  for (int i = 0; i < std::ssize(view.names); ++i) {
    // The place in the table may have moved. If the view holds a, b and the table now x, a, b,
    // then view place 1 takes table value 2. A name that is not found keeps its old value, and the
    // loop goes on.
    if (const auto found = FindStringInList(view.names[i], names)) {
      view.values[i] = values[*found];
    } else {
      logger.Report(fmi2Warning, "model",
                    "%s%sExitInitializationMode: cannot find the value of the %s %s global parameter with index %d. "
                    "The reported value of the corresponding scalar variable may be wrong.",
                    prefix, Latin1ToUtf8(view.names[i]).c_str(), kind, i);
    }
  }
}

}  // namespace

void GlobalParamViews::Build(GlobalSystem& system) {
  reals = Copy(GetRealGlobalParamNames(system), GetRealGlobalParamValues(system));
  texts = Copy(GetTextGlobalParamNames(system), GetTextGlobalParamValues(system));
  ResetGlobalParams(system);
}

void GlobalParamViews::Refresh(GlobalSystem& system, const Logger& logger) {
  Update(reals, GetRealGlobalParamNames(system), GetRealGlobalParamValues(system), logger, "_fmi2", "real or integer");
  Update(texts, GetTextGlobalParamNames(system), GetTextGlobalParamValues(system), logger, "_fmi", "text");
}

}  // namespace qel
