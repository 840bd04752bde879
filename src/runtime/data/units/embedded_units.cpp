/*
 * Registers the built-in units text under a file's name, with a function that splits it into lines
 * when first read.
 */
#include "runtime/data/units/embedded_units.hpp"

#include "runtime/core/text.hpp"
#include "runtime/data/tables/table_registry.hpp"

extern "C" const char embeddedUnitsText[];

namespace qel {

void RegisterEmbeddedUnitsFile(GlobalSystem& system) {
  rtable_multi_line_add_embedded(system, "$QEL/QEL.units", [] {
    const auto lines = SplitString(embeddedUnitsText, "\n");
    return TextLines(lines.begin(), lines.end());
  });
}

}  // namespace qel
