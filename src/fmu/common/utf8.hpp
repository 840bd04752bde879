// Text at the boundary: the master speaks UTF-8, and the runtime keeps Latin-1.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qel {

// Nothing unless the text is well formed in the sense of RFC 3629. A leading byte-order mark is dropped.
std::optional<std::u32string> Utf8ToCodePoints(std::string_view text);

// The same, with "?" for each character that Latin-1 lacks.
std::optional<std::string> Utf8ToLatin1(std::string_view text);

std::string Latin1ToUtf8(std::string_view text);

}  // namespace qel
