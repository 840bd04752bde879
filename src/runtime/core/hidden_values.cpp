#include "runtime/core/hidden_values.hpp"

#include <algorithm>
#include <cstdlib>

#include "runtime/core/safer.hpp"
#include "runtime/core/text.hpp"

namespace qel::hidden {
namespace {

constexpr std::size_t blockDigits = 2 * sizeof(SaferBlock);
constexpr std::string_view hexDigits = "0123456789abcdef";
constexpr int rounds = 10;

struct Format {
  std::string_view marker;
  const char* keyVariable;
  std::size_t chunkDigits;
};

constexpr Format formats[] = {
    {"$0", "QEL_HIDDEN_KEY0", (1 + 10) * blockDigits},
    {"$1", "QEL_HIDDEN_KEY1", (1 + 3) * blockDigits},
};

// Any other character, a capital letter too, counts as 0.
std::size_t HexDigit(char c) {
  const std::size_t value = hexDigits.find(c);
  return value == std::string_view::npos ? 0 : value;
}

// The block that the digits start with.
SaferBlock HexToBytes(std::string_view digits) {
  SaferBlock block;
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = 16 * HexDigit(digits[2 * i]) + HexDigit(digits[2 * i + 1]);
  return block;
}

std::optional<SaferKey> PrepareHiddenKey(const Format& format) {
  const char* setting = std::getenv(format.keyVariable);
  if (setting == nullptr) return std::nullopt;
  const std::string digits = CopyLower(setting);
  if (digits.size() != 2 * blockDigits || digits.find_first_not_of(hexDigits) != std::string::npos) return std::nullopt;
  return SaferExpandKey(HexToBytes(digits), HexToBytes(digits.substr(blockDigits)), rounds, true);
}

// The plain text ends at its first zero byte.
std::string DecipherChunk(const SaferKey& key, std::string_view chunk) {
  std::string plain;
  SaferBlock feedback = HexToBytes(chunk);
  for (std::size_t start = blockDigits; start < chunk.size(); start += blockDigits) {
    const SaferBlock keyStream = SaferEncryptBlock(key, feedback);
    feedback = HexToBytes(chunk.substr(start));
    for (std::size_t i = 0; i < feedback.size(); ++i) plain += static_cast<char>(keyStream[i] ^ feedback[i]);
  }
  return plain.substr(0, plain.find('\0'));
}

}  // namespace

std::optional<std::string> DecodeHiddenValue(std::string_view value) {
  const Format* format = std::ranges::find(formats, value.substr(0, 2), &Format::marker);
  if (format == std::end(formats)) return std::nullopt;
  const std::string_view digits = value.substr(format->marker.size());
  const auto key = PrepareHiddenKey(*format);
  if (!key || digits.size() % format->chunkDigits != 0) return std::nullopt;

  std::string plain;
  for (std::size_t start = 0; start < digits.size(); start += format->chunkDigits) {
    plain += DecipherChunk(*key, digits.substr(start, format->chunkDigits));
  }
  return plain;
}

}  // namespace qel::hidden
