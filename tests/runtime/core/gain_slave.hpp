// What the tests and their slave executable agree on.
#pragma once

namespace qel {

// The slave's integer parameter.
enum class SlaveConduct { endsWell, endsBadly, stops, diesInStep, closesItsInput, lingers };

}  // namespace qel
