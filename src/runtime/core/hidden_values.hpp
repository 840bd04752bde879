// Values that a model's files hold enciphered: '$', the digit of the format, and chunks of hexadecimal digits. A chunk
// is an initialisation vector and ten (format 0) or three (format 1) blocks of SAFER SK-128 in cipher feedback.
//
// The key of each format is a setting, the 32 hexadecimal digits of QEL_HIDDEN_KEY0 or QEL_HIDDEN_KEY1.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qel::hidden {

// Nothing if the text is no hidden value, is not made of whole chunks, or has a format whose key is not set.
std::optional<std::string> DecodeHiddenValue(std::string_view value);

}  // namespace qel::hidden
