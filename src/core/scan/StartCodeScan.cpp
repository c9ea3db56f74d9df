#include "core/scan/StartCodeScan.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "core/mpeg/Mpeg.h"
#include "core/scan/StartCodeIndex.h"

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

// The wide scans take blocks of 64 positions: position j begins a GOP start
// code where the bytes at j to j+3 are 00, 00, 01 and B8. They have no branch
// per start code (real video holds one every few hundred bytes, and a branch
// on each is a guess that the processor often loses); only a block with a GOP
// start code is looked at position by position. They return the first
// position not yet looked at, or NoMore once the scan is over; none of the
// start codes that SSE2 and AVX2 pass over has its value byte at the end of
// the buffer.
constexpr std::size_t NoMore = static_cast<std::size_t>(-1);
// Fewer bytes than this are left to the byte loop.
constexpr std::size_t ShortestWide = 16;

#if defined(__x86_64__)
constexpr std::size_t BlockSize = 64;
constexpr std::size_t BlockReach = BlockSize + 3;  // the bytes that one block compares

// Ends the scan at the first GOP start code of the block at `block`, from the
// block's bit mask of GOP start codes.
std::size_t EndAtGop(std::size_t block, std::uint64_t gops, TBufferScan& scan) {
  scan.GopValueAt = block + static_cast<std::size_t>(std::countr_zero(gops)) + 3;
  return NoMore;
}

// SSE2 and AVX2 compare four overlapping loads.
inline __m128i Load16(const std::uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// FF in each lane where 00 00 01 B8 begins.
inline __m128i GopsSse2(const std::uint8_t* at) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i prefixes = _mm_and_si128(
      _mm_and_si128(_mm_cmpeq_epi8(Load16(at), zero), _mm_cmpeq_epi8(Load16(at + 1), zero)),
      _mm_cmpeq_epi8(Load16(at + 2), _mm_set1_epi8(1)));
  return _mm_and_si128(prefixes,
                       _mm_cmpeq_epi8(Load16(at + 3), _mm_set1_epi8(static_cast<char>(GopValue))));
}

std::size_t ScanBlocksSse2(const std::uint8_t* data, std::size_t p, std::size_t size,
                           TBufferScan& scan) {
  for (; p + BlockReach < size; p += BlockSize) {
    __m128i gops[4];
    for (int k = 0; k < 4; ++k) gops[k] = GopsSse2(data + p + 16 * k);
    const __m128i anyGop =
        _mm_or_si128(_mm_or_si128(gops[0], gops[1]), _mm_or_si128(gops[2], gops[3]));
    if (_mm_movemask_epi8(anyGop) != 0) {
      std::uint64_t gopBits = 0;
      for (int k = 0; k < 4; ++k)
        gopBits |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(gops[k]))}
                   << (16 * k);
      return EndAtGop(p, gopBits, scan);
    }
  }
  return p;
}

__attribute__((target("avx2"))) inline __m256i Load32(const std::uint8_t* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

__attribute__((target("avx2"))) inline __m256i GopsAvx2(const std::uint8_t* at) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i prefixes =
      _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(Load32(at), zero),
                                        _mm256_cmpeq_epi8(Load32(at + 1), zero)),
                       _mm256_cmpeq_epi8(Load32(at + 2), _mm256_set1_epi8(1)));
  return _mm256_and_si256(
      prefixes, _mm256_cmpeq_epi8(Load32(at + 3), _mm256_set1_epi8(static_cast<char>(GopValue))));
}

// The lanes of a block's two halves as 64 bits.
__attribute__((target("avx2"))) inline std::uint64_t BitsAvx2(__m256i low, __m256i high) {
  return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(low))} |
         std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32;
}

__attribute__((target("avx2"))) std::size_t ScanBlocksAvx2(const std::uint8_t* data, std::size_t p,
                                                           std::size_t size, TBufferScan& scan) {
  for (; p + BlockReach < size; p += BlockSize) {
    const __m256i low = GopsAvx2(data + p);
    const __m256i high = GopsAvx2(data + p + 32);
    const __m256i any = _mm256_or_si256(low, high);
    if (!_mm256_testz_si256(any, any)) return EndAtGop(p, BitsAvx2(low, high), scan);
  }
  return p;
}

// With AVX-512 a block is loaded once, and the bytes one and two on are
// shifted in from the next block inside the vector registers: overlapping
// loads would each cross a cache line, and masks shifted in plain registers
// took longer than the compares (a search in a container, a packet's payload
// at a time, spends most of its own time here). Nor is the value byte
// compared in every block: a round of two blocks looks for the bytes 01 B8,
// which real video holds at its GOP headers and seldom elsewhere, and only a
// round that has them is looked at again with the value byte. The buffer's
// last bytes are loaded under a mask: the bytes past the end are never read
// and load as zeros, which begin no 00 00 01 within the buffer. (The masked
// form of valignd: GCC 12 warns of the plain one's undefined source.)
__attribute__((target("avx512f,avx512bw"))) inline __m512i LoadAvx512(const std::uint8_t* data,
                                                                      std::size_t at,
                                                                      std::size_t size) {
  if (at + BlockSize <= size) return _mm512_loadu_si512(data + at);
  if (at >= size) return _mm512_setzero_si512();
  return _mm512_maskz_loadu_epi8((__mmask64{1} << (size - at)) - 1, data + at);
}

// A block's bytes, and those one and two on (shifted in from the next block).
struct TBlockAvx512 {
  __m512i Bytes, First, Second;
};

__attribute__((target("avx512f,avx512bw"))) inline TBlockAvx512 ShiftAvx512(__m512i block,
                                                                            __m512i next) {
  const __m512i ahead = _mm512_maskz_alignr_epi32(0xFFFF, next, block, 4);  // the bytes 16 on
  return {block, _mm512_alignr_epi8(ahead, block, 1), _mm512_alignr_epi8(ahead, block, 2)};
}

// Zero in each lane where 00 00 01 begins.
__attribute__((target("avx512f,avx512bw"))) inline __m512i PrefixMissesAvx512(
    const TBlockAvx512& b) {
  return _mm512_ternarylogic_epi32(  // bytes | first | (second ^ 01)
      b.Bytes, b.First, _mm512_xor_si512(b.Second, _mm512_set1_epi8(1)), 0xFE);
}

// Zero in each lane where 01 B8 begins.
__attribute__((target("avx512f,avx512bw"))) inline __m512i GopTailMissesAvx512(
    const TBlockAvx512& b) {
  return _mm512_ternarylogic_epi32(  // (bytes ^ 01) | (first ^ B8)
      _mm512_xor_si512(b.Bytes, _mm512_set1_epi8(1)), b.First,
      _mm512_set1_epi8(static_cast<char>(GopStartCode)), 0xF6);
}

// The positions where 00 00 01 B8 begins, `next` being the block after.
__attribute__((target("avx512f,avx512bw"))) inline std::uint64_t GopBitsAvx512(
    const TBlockAvx512& b, __m512i next) {
  const __m512i ahead = _mm512_maskz_alignr_epi32(0xFFFF, next, b.Bytes, 4);
  const __m512i third = _mm512_alignr_epi8(ahead, b.Bytes, 3);
  const __m512i misses = _mm512_ternarylogic_epi32(  // prefix misses | (third ^ B8)
      PrefixMissesAvx512(b), third, _mm512_set1_epi8(static_cast<char>(GopStartCode)), 0xF6);
  return _mm512_testn_epi8_mask(misses, misses);
}

bool IsGopAt(const std::uint8_t* data, std::size_t p, std::size_t size) {
  return p + 3 < size && IsStartCode(data + p) && data[p + 3] == GopStartCode;
}

// A round that holds 01 B8, from `at` on: ends the scan at its first GOP
// start code, or at one that begins at the two positions before it. False
// when none is there.
__attribute__((target("avx512f,avx512bw"), noinline, cold)) bool EndInRoundAvx512(
    const std::uint8_t* data, std::size_t start, std::size_t at, std::size_t size, __m512i block,
    __m512i second, __m512i next, TBufferScan& scan) {
  for (std::size_t back = 2; back >= 1; --back)
    if (at >= start + back && IsGopAt(data, at - back, size)) {
      scan.GopValueAt = at - back + 3;
      return true;
    }
  const TBlockAvx512 low = ShiftAvx512(block, second), high = ShiftAvx512(second, next);
  if (const std::uint64_t gops = GopBitsAvx512(low, second); gops != 0) {
    EndAtGop(at, gops, scan);
    return true;
  }
  if (const std::uint64_t gops = GopBitsAvx512(high, next); gops != 0) {
    EndAtGop(at + BlockSize, gops, scan);
    return true;
  }
  return false;
}

// One round: the blocks at `at` and after it, `next` being the one after
// those. False when a GOP start code settled the scan.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline bool RoundAvx512(
    const std::uint8_t* data, std::size_t start, std::size_t at, std::size_t size, __m512i block,
    __m512i second, __m512i next, TBufferScan& scan) {
  const TBlockAvx512 low = ShiftAvx512(block, second), high = ShiftAvx512(second, next);
  const __m512i tails = _mm512_min_epu8(GopTailMissesAvx512(low), GopTailMissesAvx512(high));
  return _mm512_testn_epi8_mask(tails, tails) == 0 ||
         !EndInRoundAvx512(data, start, at, size, block, second, next, scan);
}

// All of data[p, size), which holds at least ShortestWide bytes: unlike the
// narrower scans it settles the end of the buffer too, and returns the end,
// or NoMore when a GOP start code or a 00 00 01 at the end settled the scan.
__attribute__((target("avx512f,avx512bw"))) std::size_t ScanAvx512(const std::uint8_t* data,
                                                                   std::size_t p, std::size_t size,
                                                                   TBufferScan& scan) {
  std::size_t at = p;
  __m512i block = LoadAvx512(data, at, size);
  for (; at + 3 * BlockSize <= size; at += 2 * BlockSize) {
    const __m512i second = _mm512_loadu_si512(data + at + BlockSize);
    const __m512i next = _mm512_loadu_si512(data + at + 2 * BlockSize);
    if (!RoundAvx512(data, p, at, size, block, second, next, scan)) return NoMore;
    block = next;
  }
  for (; at < size; at += 2 * BlockSize) {  // the last bytes, under masks
    const __m512i second = LoadAvx512(data, at + BlockSize, size);
    const __m512i next = LoadAvx512(data, at + 2 * BlockSize, size);
    if (!RoundAvx512(data, p, at, size, block, second, next, scan)) return NoMore;
    block = next;
  }
  if (IsPrefixAt(data, size - 3)) {  // its value byte is not in the buffer
    scan.EndsInPrefix = true;
    return NoMore;
  }
  scan.EndsWithValue = IsPrefixAt(data, size - 4);
  return size;
}

// The GOP start codes of the whole of data[0, size): the bytes past the end
// load as zeros, which complete no 00 00 01 and are no B8.
__attribute__((target("avx512f,avx512bw"))) void MarkGopsAvx512(const std::uint8_t* data,
                                                                std::size_t size,
                                                                std::vector<std::size_t>& gops) {
  __m512i block = LoadAvx512(data, 0, size);
  for (std::size_t at = 0; at < size; at += BlockSize) {
    const __m512i next = LoadAvx512(data, at + BlockSize, size);
    const TBlockAvx512 shifted = ShiftAvx512(block, next);
    const __m512i tails = GopTailMissesAvx512(shifted);
    if (_mm512_testn_epi8_mask(tails, tails) != 0) [[unlikely]] {
      // A GOP start code at the last two positions of the block before has
      // its 01 B8 here.
      for (std::size_t q = at >= 2 ? at - 2 : 0; q < at; ++q)
        if (IsGopAt(data, q, size) && (gops.empty() || gops.back() < q)) gops.push_back(q);
      for (std::uint64_t found = GopBitsAvx512(shifted, next); found != 0; found &= found - 1)
        gops.push_back(at + static_cast<std::size_t>(std::countr_zero(found)));
    }
    block = next;
  }
}

bool HasAvx512() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  return has;
}

// The widest the processor has (looked up once); SSE2 is on every x86-64.
std::size_t ScanBlocks(const std::uint8_t* data, std::size_t p, std::size_t size, TBufferScan& scan,
                       TScanWidth width) {
  static const bool HasAvx2 = __builtin_cpu_supports("avx2");
  if (width == TScanWidth::Widest && HasAvx512())
    return size - p < ShortestWide ? p : ScanAvx512(data, p, size, scan);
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
  constexpr std::size_t Longest = 256, Padded = 512;
  const std::size_t n = size - p;
  if (width == TScanWidth::Bytes || n < ShortestWide || n > Longest) return false;
  alignas(64) std::uint8_t padded[Padded];
  std::memcpy(padded, data + p, n);
  std::memset(padded + n, 0xFF, Padded - n);
  TBufferScan tail;
  const std::size_t looked = ScanBlocks(padded, 0, Padded, tail, width);
  if (looked == NoMore) {  // a GOP start code, whose value byte is one of the real bytes
    scan.GopValueAt = p + tail.GopValueAt;
    return true;
  }
  if (looked < n) return false;
  if (IsPrefixAt(data, size - 3)) {  // a padding byte was its value
    scan.EndsInPrefix = true;
    return true;
  }
  scan.EndsWithValue = IsStartCode(data + size - 4);
  p = size;
  return false;
}

}  // namespace

namespace {

// A 01 among the first two bytes may complete zeros carried in the window.
// False when that settled the scan (or there is nothing to scan).
bool ScanHead(const std::uint8_t* data, std::size_t from, std::size_t size, int carriedZeros,
              TBufferScan& scan) {
  if (from >= size) {
    scan.TrailingZeros = carriedZeros;
    return false;
  }
  const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(from);
  if (carriedZeros >= 2 && data[from] == 1) return Meet(data, start - 2, size, scan);
  if (carriedZeros >= 1 && from + 1 < size && data[from] == 0 && data[from + 1] == 1)
    return Meet(data, start - 1, size, scan);
  return true;
}

// The zero bytes at the end that a next buffer may complete.
void ScanTail(const std::uint8_t* data, std::size_t from, std::size_t size, int carriedZeros,
              TBufferScan& scan) {
  int zeros = 0;
  const std::size_t length = size - from;
  while (zeros < 2 && static_cast<std::size_t>(zeros) < length && data[size - 1 - zeros] == 0)
    ++zeros;
  if (static_cast<std::size_t>(zeros) == length) zeros = std::min(2, zeros + carriedZeros);
  scan.TrailingZeros = zeros;
}

}  // namespace

TBufferScan ScanBuffer(const std::uint8_t* data, std::size_t from, std::size_t size,
                       int carriedZeros, TScanWidth width) {
  TBufferScan scan;
  if (!ScanHead(data, from, size, carriedZeros, scan)) return scan;
  std::size_t p = ScanBlocks(data, from, size, scan, width);
  if (p == NoMore) return scan;
  if (p < size && ScanPaddedTail(data, p, size, scan, width)) return scan;
  for (; p + 3 <= size; ++p)
    if (IsStartCode(data + p) && !Meet(data, static_cast<std::ptrdiff_t>(p), size, scan))
      return scan;
  ScanTail(data, from, size, carriedZeros, scan);
  return scan;
}

TBufferScan ScanIndexed(const TStartCodeIndex& index, const std::uint8_t* data, std::size_t from,
                        std::size_t size, int carriedZeros) {
  TBufferScan scan;
  if (!ScanHead(data, from, size, carriedZeros, scan)) return scan;
  if (index.FindInRun(data, from, size, scan)) return scan;
  ScanTail(data, from, size, carriedZeros, scan);
  return scan;
}

bool WideMarkingAvailable() {
#if defined(__x86_64__)
  return HasAvx512();
#else
  return false;
#endif
}

void MarkGopStartCodes(const std::uint8_t* data, std::size_t size, std::vector<std::size_t>& gops,
                       TScanWidth width) {
#if defined(__x86_64__)
  if (width == TScanWidth::Widest && HasAvx512()) return MarkGopsAvx512(data, size, gops);
#endif
  for (std::size_t q = 0; q + 4 <= size; ++q)
    if (IsPrefixAt(data, q) && data[q + 3] == GopValue) gops.push_back(q);
}

}  // namespace morlint
