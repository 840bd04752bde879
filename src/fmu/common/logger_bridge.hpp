// Carries the runtime's messages to a master's logger, under the category "model". The runtime has one print hook for
// the whole library, so the text of every instance goes to one of them: the first that registered.
#pragma once

#include <string>
#include <string_view>

#include "fmu/common/logger.hpp"

namespace qel {

// Installs the bridge as the print hook. The logger becomes its target unless there is one.
void RegisterMessageTarget(const Logger& logger);

// Removes the hook and the target: the runtime is silent until the next registration.
void WithdrawMessageTarget();

// The same, provided that this logger is the target.
void WithdrawMessageTarget(const Logger& logger);

// Doubles each "#" and "%", which a logger would take for a reference and a conversion, and cuts the result to the
// limit. A "%" that the limit parts from its twin is dropped.
std::string EscapeHashes(std::string_view text, std::size_t limit);

}  // namespace qel
