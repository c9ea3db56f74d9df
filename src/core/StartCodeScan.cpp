#include "core/StartCodeScan.h"

#include <algorithm>
#include <bit>
#include <cstring>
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

// The wide scans take blocks of 64 positions: position j begins 00 00 01 where
// the bytes at j, j+1 and j+2 are 00, 00 and 01, and a GOP start code where the
// byte at j+3 is B8 as well. They count the start codes with no branch per
// start code (real video holds one every few hundred bytes, and a branch on
// each is a guess that the processor often loses); only a block with a GOP
// start code is looked at position by position. They return the first
// position not yet looked at, or NoMore once the scan is over; none of the
// start codes they count has its value byte at the end of the buffer.
constexpr std::size_t NoMore = static_cast<std::size_t>(-1);

#if defined(__x86_64__)
constexpr std::size_t BlockSize = 64;
constexpr std::size_t BlockReach = BlockSize + 3;  // the bytes that one block compares
constexpr int BlocksPerSum = 63;                   // a lane counter grows by at most 4 a block

// Ends the scan at the first GOP start code of the block at `block`, from
// the block's bit masks of start codes and GOP start codes; `before` is the
// count of start codes before the block.
std::size_t EndAtGop(std::size_t block, std::uint64_t prefixes, std::uint64_t gops,
                     std::size_t before, TBufferScan& scan) {
  const int first = std::countr_zero(gops);
  const std::uint64_t upToGop = first == 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << first) - 1;
  scan.StartCodes += before + static_cast<std::size_t>(std::popcount(prefixes & upToGop));
  scan.GopValueAt = block + static_cast<std::size_t>(first) + 3;
  return NoMore;
}

// SSE2 and AVX2 compare three overlapping loads and add the start codes up in
// per-lane counters.
inline __m128i Load16(const std::uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// FF in each lane where 00 00 01 begins; `gops` gets those followed by B8.
inline __m128i PrefixesSse2(const std::uint8_t* at, __m128i& gops) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i prefixes = _mm_and_si128(
      _mm_and_si128(_mm_cmpeq_epi8(Load16(at), zero), _mm_cmpeq_epi8(Load16(at + 1), zero)),
      _mm_cmpeq_epi8(Load16(at + 2), _mm_set1_epi8(1)));
  gops = _mm_and_si128(prefixes,
                       _mm_cmpeq_epi8(Load16(at + 3), _mm_set1_epi8(static_cast<char>(GopValue))));
  return prefixes;
}

inline std::size_t LaneSumSse2(__m128i counts) {
  const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
  return static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
         static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
}

std::size_t ScanBlocksSse2(const std::uint8_t* data, std::size_t p, std::size_t size,
                           TBufferScan& scan) {
  std::size_t total = 0;
  __m128i counts = _mm_setzero_si128();  // start codes per lane
  int blocks = 0;
  for (; p + BlockReach < size; p += BlockSize) {
    __m128i prefixes[4], gops[4];
    for (int k = 0; k < 4; ++k) prefixes[k] = PrefixesSse2(data + p + 16 * k, gops[k]);
    const __m128i anyGop =
        _mm_or_si128(_mm_or_si128(gops[0], gops[1]), _mm_or_si128(gops[2], gops[3]));
    if (_mm_movemask_epi8(anyGop) != 0) {
      std::uint64_t prefixBits = 0, gopBits = 0;
      for (int k = 0; k < 4; ++k) {
        prefixBits |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(prefixes[k]))}
                      << (16 * k);
        gopBits |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(gops[k]))}
                   << (16 * k);
      }
      return EndAtGop(p, prefixBits, gopBits, total + LaneSumSse2(counts), scan);
    }
    for (int k = 0; k < 4; ++k) counts = _mm_sub_epi8(counts, prefixes[k]);  // a lane of FF is -1
    if (++blocks == BlocksPerSum) {
      total += LaneSumSse2(counts);
      counts = _mm_setzero_si128();
      blocks = 0;
    }
  }
  scan.StartCodes += total + LaneSumSse2(counts);
  return p;
}

__attribute__((target("avx2"))) inline __m256i Load32(const std::uint8_t* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

__attribute__((target("avx2"))) inline __m256i PrefixesAvx2(const std::uint8_t* at, __m256i& gops) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i prefixes =
      _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(Load32(at), zero),
                                        _mm256_cmpeq_epi8(Load32(at + 1), zero)),
                       _mm256_cmpeq_epi8(Load32(at + 2), _mm256_set1_epi8(1)));
  gops = _mm256_and_si256(
      prefixes, _mm256_cmpeq_epi8(Load32(at + 3), _mm256_set1_epi8(static_cast<char>(GopValue))));
  return prefixes;
}

__attribute__((target("avx2"))) inline std::size_t LaneSumAvx2(__m256i counts) {
  const __m256i sums = _mm256_sad_epu8(counts, _mm256_setzero_si256());
  const __m128i halves =
      _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
  return static_cast<std::size_t>(_mm_cvtsi128_si64(halves)) +
         static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(halves, halves)));
}

// The lanes of a block's two halves as 64 bits.
__attribute__((target("avx2"))) inline std::uint64_t BitsAvx2(__m256i low, __m256i high) {
  return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(low))} |
         std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32;
}

__attribute__((target("avx2"))) std::size_t ScanBlocksAvx2(const std::uint8_t* data, std::size_t p,
                                                           std::size_t size, TBufferScan& scan) {
  std::size_t total = 0;
  __m256i counts = _mm256_setzero_si256();  // start codes per lane
  int blocks = 0;
  for (; p + BlockReach < size; p += BlockSize) {
    __m256i low, high;
    const __m256i lowPrefixes = PrefixesAvx2(data + p, low);
    const __m256i highPrefixes = PrefixesAvx2(data + p + 32, high);
    if (!_mm256_testz_si256(_mm256_or_si256(low, high), _mm256_or_si256(low, high))) {
      return EndAtGop(p, BitsAvx2(lowPrefixes, highPrefixes), BitsAvx2(low, high),
                      total + LaneSumAvx2(counts), scan);
    }
    counts =
        _mm256_sub_epi8(_mm256_sub_epi8(counts, lowPrefixes), highPrefixes);  // a lane of FF is -1
    if (++blocks == BlocksPerSum) {
      total += LaneSumAvx2(counts);
      counts = _mm256_setzero_si256();
      blocks = 0;
    }
  }
  scan.StartCodes += total + LaneSumAvx2(counts);
  return p;
}

// With AVX-512 one compare covers a whole block, so the block is loaded once,
// and its masks of the bytes 00, 01 and B8 are shifted together with the next
// block's in plain registers: cheaper than overlapping loads, which here would
// all cross a cache line. Two blocks a round.
struct TByteMasks {
  std::uint64_t Zero, One, Gop;
};

__attribute__((target("avx512f,avx512bw"))) inline TByteMasks MasksAvx512(const std::uint8_t* at) {
  const __m512i bytes = _mm512_loadu_si512(at);
  return {_mm512_testn_epi8_mask(bytes, bytes), _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(1)),
          _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(static_cast<char>(GopValue)))};
}

// Where 00 00 01 begins in a block, and where 00 00 01 B8 begins.
inline std::uint64_t PrefixBits(const TByteMasks& block, const TByteMasks& next) {
  return block.Zero & (block.Zero >> 1 | next.Zero << 63) & (block.One >> 2 | next.One << 62);
}

inline std::uint64_t GopBits(std::uint64_t prefixes, const TByteMasks& block,
                             const TByteMasks& next) {
  return prefixes & (block.Gop >> 3 | next.Gop << 61);
}

__attribute__((target("avx512f,avx512bw,popcnt"))) std::size_t ScanBlocksAvx512(
    const std::uint8_t* data, std::size_t p, std::size_t size, TBufferScan& scan) {
  if (p + 3 * BlockSize > size) return p;
  std::size_t count = 0;
  TByteMasks first = MasksAvx512(data + p);
  for (; p + 3 * BlockSize <= size; p += 2 * BlockSize) {
    const TByteMasks second = MasksAvx512(data + p + BlockSize);
    const TByteMasks next = MasksAvx512(data + p + 2 * BlockSize);
    const std::uint64_t firstPrefixes = PrefixBits(first, second);
    const std::uint64_t secondPrefixes = PrefixBits(second, next);
    const std::uint64_t firstGops = GopBits(firstPrefixes, first, second);
    const std::uint64_t secondGops = GopBits(secondPrefixes, second, next);
    if ((firstGops | secondGops) != 0) {
      if (firstGops != 0) return EndAtGop(p, firstPrefixes, firstGops, count, scan);
      return EndAtGop(p + BlockSize, secondPrefixes, secondGops,
                      count + static_cast<std::size_t>(std::popcount(firstPrefixes)), scan);
    }
    count += static_cast<std::size_t>(std::popcount(firstPrefixes)) +
             static_cast<std::size_t>(std::popcount(secondPrefixes));
    first = next;
  }
  scan.StartCodes += count;
  return p;
}

// The last bytes of a buffer, loaded under a mask: the bytes past the end are
// never read and load as zeros, which begin no 00 00 01 within the buffer. A
// start code whose value byte would be past the end is counted and taken back.
// True when that settled the scan, as for the padded copy below; otherwise `p`
// has moved to the end.
__attribute__((target("avx512f,avx512bw"))) inline TByteMasks MaskedAvx512(const std::uint8_t* at,
                                                                           std::size_t n) {
  const __mmask64 keep = n >= BlockSize ? ~__mmask64{0} : (__mmask64{1} << n) - 1;
  const __m512i bytes = _mm512_maskz_loadu_epi8(keep, at);
  return {_mm512_testn_epi8_mask(bytes, bytes) & keep,
          _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(1)),
          _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(static_cast<char>(GopValue)))};
}

__attribute__((target("avx512f,avx512bw,popcnt"))) bool ScanTailAvx512(const std::uint8_t* data,
                                                                       std::size_t& p,
                                                                       std::size_t size,
                                                                       TBufferScan& scan) {
  std::size_t count = 0;
  TByteMasks block = MaskedAvx512(data + p, size - p);
  for (std::size_t at = p; at < size; at += BlockSize) {
    const TByteMasks next = at + BlockSize < size
                                ? MaskedAvx512(data + at + BlockSize, size - at - BlockSize)
                                : TByteMasks{0, 0, 0};
    const std::uint64_t prefixes = PrefixBits(block, next);
    const std::uint64_t gops = GopBits(prefixes, block, next);
    if (gops != 0) {
      EndAtGop(at, prefixes, gops, count, scan);
      return true;
    }
    count += static_cast<std::size_t>(std::popcount(prefixes));
    block = next;
  }
  if (IsPrefixAt(data, size - 3)) {
    scan.StartCodes += count - 1;
    scan.EndsInPrefix = true;
    return true;
  }
  scan.StartCodes += count;
  scan.EndsWithValue = IsPrefixAt(data, size - 4);
  p = size;
  return false;
}

bool HasAvx512() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  return has;
}

// The widest the processor has (looked up once); SSE2 is on every x86-64.
std::size_t ScanBlocks(const std::uint8_t* data, std::size_t p, std::size_t size, TBufferScan& scan,
                       TScanWidth width) {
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
  if (HasAvx512()) return ScanBlocksAvx512(data, p, size, scan);
  return HasAvx2 ? ScanBlocksAvx2(data, p, size, scan) : ScanBlocksSse2(data, p, size, scan);
}
#else
std::size_t ScanBlocks(const std::uint8_t*, std::size_t p, std::size_t, TBufferScan&, TScanWidth) {
  return p;  // the byte loop does it all
}
#endif

// The bytes the blocks left at the end of a buffer, through the same compares
// on a copy padded with bytes that begin no start code: a short buffer (one
// packet's payload) would spend most of its time in the byte loop. True when
// that settled the scan (a GOP start code, or the buffer ends in 00 00 01);
// otherwise `p` has moved to the end. False and `p` as it was when the copy
// cannot be used (too short or too long a tail, or no wide compares).
bool ScanPaddedTail(const std::uint8_t* data, std::size_t& p, std::size_t size, TBufferScan& scan,
                    TScanWidth width) {
  constexpr std::size_t Shortest = 16, Longest = 256, Padded = 512;
  const std::size_t n = size - p;
  if (width == TScanWidth::Bytes || n < Shortest) return false;
#if defined(__x86_64__)
  if (width == TScanWidth::Widest && HasAvx512()) return ScanTailAvx512(data, p, size, scan);
#endif
  if (n > Longest) return false;
  alignas(64) std::uint8_t padded[Padded];
  std::memcpy(padded, data + p, n);
  std::memset(padded + n, 0xFF, Padded - n);
  TBufferScan tail;
  const std::size_t looked = ScanBlocks(padded, 0, Padded, tail, width);
  if (looked == NoMore) {  // a GOP start code, whose value byte is one of the real bytes
    scan.StartCodes += tail.StartCodes;
    scan.GopValueAt = p + tail.GopValueAt;
    return true;
  }
  if (looked < n) return false;
  scan.StartCodes += tail.StartCodes;
  if (IsPrefixAt(data, size - 3)) {  // counted with a padding byte as its value
    --scan.StartCodes;
    scan.EndsInPrefix = true;
    return true;
  }
  scan.EndsWithValue = IsPrefixAt(data, size - 4);
  p = size;
  return false;
}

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
  if (ScanPaddedTail(data, p, size, scan, width)) return scan;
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
