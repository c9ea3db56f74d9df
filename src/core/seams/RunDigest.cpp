#include "core/seams/RunDigest.h"

#include <array>
#include <cstring>
#include <random>

#include "core/seams/PrimeField.h"

namespace morlint {

namespace {

constexpr std::size_t BlockBytes = 1024;
constexpr std::size_t BlockWords = BlockBytes / 4;
// The second NH takes the keys four words on (a Toeplitz shift).
constexpr std::size_t KeyShift = 4;

// Drawn once: no file can be made to collide with keys it cannot know.
struct TKeys {
  std::array<std::uint32_t, BlockWords + KeyShift> Words;
  std::uint64_t Base;
};
const TKeys& Keys() {
  static const TKeys keys = [] {
    std::random_device device;
    std::mt19937_64 random((std::uint64_t{device()} << 32) ^ device());
    TKeys made{};
    for (std::uint32_t& word : made.Words) word = static_cast<std::uint32_t>(random());
    made.Base = std::uniform_int_distribution<std::uint64_t>(256, Prime61 - 1)(random);
    return made;
  }();
  return keys;
}

// NH of one block: the sum of (m[2i] + k[2i]) * (m[2i+1] + k[2i+1]), the
// additions modulo 2^32, the products and the sum modulo 2^64.
std::uint64_t Nh(const std::uint32_t* words, const std::uint32_t* keys) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < BlockWords; i += 2)
    sum += static_cast<std::uint64_t>(words[i] + keys[i]) *
           static_cast<std::uint64_t>(words[i + 1] + keys[i + 1]);
  return sum;
}

// The polynomial takes a 64-bit fold as two values below the prime.
std::uint64_t Absorb(std::uint64_t value, std::uint64_t fold, std::uint64_t base) {
  value = AddMod61(MulMod61(value, base), fold >> 32);
  return AddMod61(MulMod61(value, base), fold & 0xFFFFFFFFu);
}

}  // namespace

TRunDigest DigestOf(const std::uint8_t* data, std::size_t size) {
  const TKeys& keys = Keys();
  TRunDigest digest{size, size};
  std::array<std::uint32_t, BlockWords> block;
  for (std::size_t at = 0; at < size; at += BlockBytes) {
    const std::size_t length = std::min(BlockBytes, size - at);
    if (length < BlockBytes) block.fill(0);  // the length, absorbed first, tells the padding
    std::memcpy(block.data(), data + at, length);
    digest.First = Absorb(digest.First, Nh(block.data(), keys.Words.data()), keys.Base);
    digest.Second =
        Absorb(digest.Second, Nh(block.data(), keys.Words.data() + KeyShift), keys.Base);
  }
  return digest;
}

}  // namespace morlint
