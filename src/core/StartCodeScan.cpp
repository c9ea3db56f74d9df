#include "core/StartCodeScan.h"

#include <algorithm>
#include <bit>
#if defined(__x86_64__)
#include <immintrin.h>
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

// The wide scans look at 64 positions at a time. Bit j of a block's mask is set
// where 00 01 follows position j (bytes j+1 and j+2), which is rare in
// compressed video; only then is byte j looked at. Every position p whose
// value byte p+3 lies in the buffer is covered; they return the first position
// not yet looked at, or NoMore once the scan is over.
constexpr std::size_t NoMore = static_cast<std::size_t>(-1);
constexpr std::size_t BlockReach = 67;  // bytes a block of 64 positions reads

// The start codes among the block's candidates; false once the scan is over.
inline bool MeetCandidates(const std::uint8_t* data, std::size_t block, std::uint64_t mask,
                           std::size_t size, TBufferScan& scan) {
  for (; mask != 0; mask &= mask - 1) {
    const std::size_t at = block + static_cast<std::size_t>(std::countr_zero(mask));
    if (data[at] == 0 && !Meet(data, static_cast<std::ptrdiff_t>(at), size, scan)) return false;
  }
  return true;
}

#if defined(__x86_64__)
std::size_t ScanBlocksSse2(const std::uint8_t* data, std::size_t p, std::size_t size,
                           TBufferScan& scan) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i one = _mm_set1_epi8(1);
  for (; p + BlockReach <= size; p += 64) {
    __m128i hits[4];
    __m128i any = zero;
    for (int k = 0; k < 4; ++k) {
      const std::uint8_t* at = data + p + 16 * k;
      const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
      const __m128i third = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2));
      hits[k] = _mm_and_si128(_mm_cmpeq_epi8(second, zero), _mm_cmpeq_epi8(third, one));
      any = _mm_or_si128(any, hits[k]);
    }
    if (_mm_movemask_epi8(any) == 0) continue;
    std::uint64_t mask = 0;
    for (int k = 0; k < 4; ++k)
      mask |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(hits[k]))} << (16 * k);
    if (!MeetCandidates(data, p, mask, size, scan)) return NoMore;
  }
  return p;
}

__attribute__((target("avx2"))) std::size_t ScanBlocksAvx2(const std::uint8_t* data, std::size_t p,
                                                           std::size_t size, TBufferScan& scan) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i one = _mm256_set1_epi8(1);
  for (; p + BlockReach <= size; p += 64) {
    const std::uint8_t* at = data + p;
    const __m256i low = _mm256_and_si256(
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1)), zero),
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 2)), one));
    const __m256i high = _mm256_and_si256(
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 33)), zero),
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 34)), one));
    if (_mm256_testz_si256(_mm256_or_si256(low, high), _mm256_or_si256(low, high))) continue;
    const std::uint64_t mask =
        std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(low))} |
        std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32;
    if (!MeetCandidates(data, p, mask, size, scan)) return NoMore;
  }
  return p;
}

__attribute__((target("avx512f,avx512bw"))) std::size_t ScanBlocksAvx512(const std::uint8_t* data,
                                                                         std::size_t p,
                                                                         std::size_t size,
                                                                         TBufferScan& scan) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i one = _mm512_set1_epi8(1);
  for (; p + BlockReach <= size; p += 64) {
    const __mmask64 mask = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(data + p + 1), zero) &
                           _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(data + p + 2), one);
    if (mask != 0 && !MeetCandidates(data, p, mask, size, scan)) return NoMore;
  }
  return p;
}

// The widest the processor has (looked up once); SSE2 is on every x86-64.
std::size_t ScanBlocks(const std::uint8_t* data, std::size_t p, std::size_t size, TBufferScan& scan,
                       TScanWidth width) {
  static const bool HasAvx512 =
      __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  static const bool HasAvx2 = __builtin_cpu_supports("avx2");
  switch (width) {
    case TScanWidth::Bytes:
      return p;
    case TScanWidth::Sse2:
      return ScanBlocksSse2(data, p, size, scan);
    case TScanWidth::Avx2:
      return HasAvx2 ? ScanBlocksAvx2(data, p, size, scan) : ScanBlocksSse2(data, p, size, scan);
    case TScanWidth::Widest:
      break;
  }
  if (HasAvx512) return ScanBlocksAvx512(data, p, size, scan);
  if (HasAvx2) return ScanBlocksAvx2(data, p, size, scan);
  return ScanBlocksSse2(data, p, size, scan);
}
#else
std::size_t ScanBlocks(const std::uint8_t*, std::size_t p, std::size_t, TBufferScan&, TScanWidth) {
  return p;  // the byte loop does it all
}
#endif

}  // namespace

TBufferScan ScanBuffer(const std::uint8_t* data, std::size_t from, std::size_t size,
                       int carriedZeros, TScanWidth width) {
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

  std::size_t p = ScanBlocks(data, from, size, scan, width);
  if (p == NoMore) return scan;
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
