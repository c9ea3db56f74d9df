#pragma once
// How far two runs of bytes agree, compared in steps that start small and
// grow, so that a place that differs early costs a few kilobytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace morlint {

constexpr std::size_t FirstAgreementStep = 4096;

// The step after `step`: twice as long, `lastStep` at the most.
inline std::size_t NextAgreementStep(std::size_t step, std::size_t lastStep) {
  return std::min(step * 2, lastStep);
}

// How many of the first `count` bytes agree.
inline std::size_t CommonPrefix(const std::uint8_t* a, const std::uint8_t* b, std::size_t count) {
  if (std::memcmp(a, b, count) == 0) return count;
  return static_cast<std::size_t>(std::mismatch(a, a + count, b).first - a);
}

// How many of the last bytes of the `count` agree.
inline std::size_t CommonSuffix(const std::uint8_t* a, const std::uint8_t* b, std::size_t count) {
  if (std::memcmp(a, b, count) == 0) return count;
  std::size_t same = 0;
  while (same < count && a[count - 1 - same] == b[count - 1 - same]) ++same;
  return same;
}

}  // namespace morlint
