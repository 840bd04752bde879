// References to text parameters within a text.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace qel {

// Replaces each ${name} by its value, until none is left. If the result is just one of the names, it is replaced once
// more. Letter case is ignored. A reference stays as it is if it leads back to itself, or if the text and the values
// put into it would exceed 65536 characters.
std::string ExpandGlobalText(std::string_view text, std::span<const std::string> names,
                             std::span<const std::string> values);

}  // namespace qel
