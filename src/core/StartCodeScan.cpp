#include "core/StartCodeScan.h"

#include <algorithm>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morlint {

namespace {

constexpr std::uint8_t GopValue = 0xB8;

// A start code whose 00 00 01 begins at `prefix` (perhaps before the buffer,
// in carried zeros). False once the scan is over: a GOP start code, or a
// value byte beyond the buffer.
bool Meet(const std::uint8_t* data, std::ptrdiff_t prefix, std::size_t size, TBufferScan& scan) {
  const std::size_t value = static_cast<std::size_t>(prefix + 3);
  if (value >= size) {
    scan.EndsInPrefix = true;
    return false;
  }
  ++scan.StartCodes;
  if (data[value] == GopValue) {
    scan.GopValueAt = value;
    return false;
  }
  scan.EndsWithValue = value + 1 == size;
  return true;
}

bool IsPrefixAt(const std::uint8_t* data, std::size_t p) {
  return data[p] == 0 && data[p + 1] == 0 && data[p + 2] == 1;
}

#if defined(__SSE2__)
// Bit j set where 00 00 01 begins at data[j], for j in [0, 64); reads data[0, 67).
std::uint64_t PrefixMask(const std::uint8_t* data) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i one = _mm_set1_epi8(1);
  std::uint64_t mask = 0;
  __m128i any = zero;
  __m128i hits[4];
  for (int k = 0; k < 4; ++k) {
    const std::uint8_t* at = data + 16 * k;
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
    const __m128i third = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2));
    hits[k] =
        _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(first, zero), _mm_cmpeq_epi8(second, zero)),
                      _mm_cmpeq_epi8(third, one));
    any = _mm_or_si128(any, hits[k]);
  }
  if (_mm_movemask_epi8(any) == 0) return 0;  // most blocks hold no start code
  for (int k = 0; k < 4; ++k)
    mask |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(hits[k])))
            << (16 * k);
  return mask;
}
#endif

}  // namespace

TBufferScan ScanBuffer(const std::uint8_t* data, std::size_t from, std::size_t size,
                       int carriedZeros) {
  TBufferScan scan;
  if (from >= size) {
    scan.TrailingZeros = carriedZeros;
    return scan;
  }
  // A 01 among the first two bytes may complete zeros carried in the window.
  const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(from);
  if (carriedZeros >= 2 && data[from] == 1) {
    if (!Meet(data, start - 2, size, scan)) return scan;
  } else if (carriedZeros >= 1 && from + 1 < size && data[from] == 0 && data[from + 1] == 1) {
    if (!Meet(data, start - 1, size, scan)) return scan;
  }

  std::size_t p = from;
#if defined(__SSE2__)
  for (; p + 67 <= size; p += 64) {
    for (std::uint64_t mask = PrefixMask(data + p); mask != 0; mask &= mask - 1) {
      const std::size_t at = p + static_cast<std::size_t>(std::countr_zero(mask));
      if (!Meet(data, static_cast<std::ptrdiff_t>(at), size, scan)) return scan;
    }
  }
#endif
  for (; p + 3 <= size; ++p)
    if (IsPrefixAt(data, p) && !Meet(data, static_cast<std::ptrdiff_t>(p), size, scan)) return scan;

  int zeros = 0;
  const std::size_t length = size - from;
  while (zeros < 2 && static_cast<std::size_t>(zeros) < length && data[size - 1 - zeros] == 0)
    ++zeros;
  if (static_cast<std::size_t>(zeros) == length) zeros = std::min(2, zeros + carriedZeros);
  scan.TrailingZeros = zeros;
  return scan;
}

}  // namespace morlint
