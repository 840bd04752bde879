// The units file that a unit carries with it, so that it converts tables without an installation.
#pragma once

#include "runtime/core/global_system.hpp"

namespace qel {

// Registers QEL.units as "$QEL/QEL.units". The text is not touched until something reads it.
void RegisterEmbeddedUnitsFile(GlobalSystem& system);

}  // namespace qel
