#pragma once
// Arithmetic modulo the Mersenne prime 2^61 - 1, for the keyed hashes that
// compare stretches of parts: a product folds back with a shift and an add.

#include <cstdint>

namespace morlint {

constexpr std::uint64_t Prime61 = (std::uint64_t{1} << 61) - 1;

inline std::uint64_t MulMod61(std::uint64_t a, std::uint64_t b) {
  __extension__ typedef unsigned __int128 TWide;  // GCC and Clang: a product of two 64-bit words
  const TWide product = static_cast<TWide>(a) * b;
  const std::uint64_t folded =
      static_cast<std::uint64_t>(product & Prime61) + static_cast<std::uint64_t>(product >> 61);
  return folded >= Prime61 ? folded - Prime61 : folded;
}

inline std::uint64_t AddMod61(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t sum = a + b;
  return sum >= Prime61 ? sum - Prime61 : sum;
}

}  // namespace morlint
