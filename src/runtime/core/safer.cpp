#include "runtime/core/safer.hpp"

#include <algorithm>
#include <bit>

namespace qel {
namespace {

constexpr int blockSize = std::tuple_size_v<SaferBlock>;

struct SaferTables {
  std::array<std::uint8_t, 256> exponent;  // 45^i modulo 257, with 0 standing for 256
  std::array<std::uint8_t, 256> logarithm;
};

constexpr SaferTables BuildSaferTables() {
  SaferTables built{};
  int power = 1;
  for (int i = 0; i < 256; ++i) {
    built.exponent[i] = static_cast<std::uint8_t>(power);
    built.logarithm[built.exponent[i]] = static_cast<std::uint8_t>(i);
    power = power * 45 % 257;
  }
  return built;
}

constexpr SaferTables tables = BuildSaferTables();

// Byte i of a key half that is extended by a ninth byte, the parity of the eight.
std::uint8_t KeyByte(const SaferBlock& half, int i) {
  if (i < blockSize) return half[i];
  std::uint8_t parity = 0;
  for (const std::uint8_t byte : half) parity ^= byte;
  return parity;
}

// The bytes of a block take two paths: exclusive or, exponent, addition; or addition, logarithm, exclusive or.
bool TakesExponent(int i) { return i % 4 == 0 || i % 4 == 3; }

void MixKey(SaferBlock& block, const SaferBlock& subkey) {
  for (int i = 0; i < blockSize; ++i) block[i] = TakesExponent(i) ? block[i] ^ subkey[i] : block[i] + subkey[i];
}

void Substitute(SaferBlock& block, const SaferBlock& subkey) {
  for (int i = 0; i < blockSize; ++i) {
    block[i] = TakesExponent(i) ? tables.exponent[block[i]] + subkey[i] : tables.logarithm[block[i]] ^ subkey[i];
  }
}

// Each pair (a, b) becomes (2a + b, a + b).
void PseudoHadamard(SaferBlock& block) {
  for (int i = 0; i < blockSize; i += 2) {
    block[i + 1] += block[i];
    block[i] += block[i + 1];
  }
}

SaferBlock Decimated(const SaferBlock& b) { return {b[0], b[2], b[4], b[6], b[1], b[3], b[5], b[7]}; }

void Diffuse(SaferBlock& block) {
  PseudoHadamard(block);
  for (int layer = 0; layer < 2; ++layer) {
    block = Decimated(block);
    PseudoHadamard(block);
  }
}

}  // namespace

SaferKey SaferExpandKey(const SaferBlock& firstHalf, const SaferBlock& secondHalf, int rounds, bool strengthened) {
  SaferKey key{.rounds = std::clamp(rounds, 0, SaferKey::mostRounds), .subkeys = {secondHalf}};
  // The halves take turns. Subkey n rotates its bytes by 3n bits and adds a bias that looks random.
  for (int n = 1; n <= 2 * key.rounds; ++n) {
    const SaferBlock& half = n % 2 == 1 ? firstHalf : secondHalf;
    for (int i = 0; i < blockSize; ++i) {
      const std::uint8_t byte = KeyByte(half, strengthened ? (i + n) % (blockSize + 1) : i);
      const std::uint8_t bias = tables.exponent[tables.exponent[9 * (n + 1) + i + 1]];
      key.subkeys[n][i] = std::rotl(byte, 3 * n) + bias;
    }
  }
  return key;
}

SaferBlock SaferEncryptBlock(const SaferKey& key, SaferBlock block) {
  auto subkey = key.subkeys.begin();
  for (int round = 0; round < key.rounds; ++round) {
    MixKey(block, *subkey++);
    Substitute(block, *subkey++);
    Diffuse(block);
  }
  MixKey(block, *subkey);
  return block;
}

}  // namespace qel
