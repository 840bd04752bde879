// The SAFER block cipher, in the enciphering direction only: cipher feedback needs no other.
#pragma once

#include <array>
#include <cstdint>

namespace qel {

using SaferBlock = std::array<std::uint8_t, 8>;

struct SaferKey {
  static constexpr int mostRounds = 13;
  int rounds;
  std::array<SaferBlock, 2 * mostRounds + 1> subkeys;  // two for each round, and one for the output
};

// The key schedule for a 128-bit key. With `strengthened` it is that of SAFER SK-128, otherwise that of SAFER K-128.
SaferKey SaferExpandKey(const SaferBlock& firstHalf, const SaferBlock& secondHalf, int rounds, bool strengthened);

SaferBlock SaferEncryptBlock(const SaferKey& key, SaferBlock block);

}  // namespace qel
