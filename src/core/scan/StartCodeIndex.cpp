#include "core/scan/StartCodeIndex.h"

#include <algorithm>
#include <bit>

namespace morlint {

// The index is built and used where the wide compares are, which come with
// the processor's own bit count.
#if defined(__x86_64__)
#define MORLINT_BIT_COUNT __attribute__((target("popcnt")))
#else
#define MORLINT_BIT_COUNT
#endif

MORLINT_BIT_COUNT void TStartCodeIndex::Build(const std::uint8_t* data, std::size_t size,
                                              TScanWidth width) {
  mData = data;
  mSize = size;
  const std::size_t words = size / 64 + 1;  // one more, for the count up to the end
  mBits.resize(words);
  mBits.back() = 0;  // the bytes may not reach it
  mCountBefore.resize(words);
  mGops.clear();
  MarkStartCodes(data, size, mBits.data(), mGops, width);
  std::size_t count = 0;
  for (std::size_t w = 0; w < words; ++w) {
    mCountBefore[w] = count;
    count += static_cast<std::size_t>(std::popcount(mBits[w]));
  }
}

MORLINT_BIT_COUNT std::size_t TStartCodeIndex::CountBelow(std::size_t q) const {
  const std::uint64_t below = (std::uint64_t{1} << (q % 64)) - 1;
  return mCountBefore[q / 64] + static_cast<std::size_t>(std::popcount(mBits[q / 64] & below));
}

MORLINT_BIT_COUNT bool TStartCodeIndex::CountRun(const std::uint8_t* data, std::size_t from,
                                                 std::size_t size, TBufferScan& scan) const {
  const std::size_t base = static_cast<std::size_t>(data - mData);
  const std::size_t first = base + from, end = base + size;
  if (end < first + 3) return false;  // no 00 00 01 fits
  // The start codes whose three bytes lie in the run begin before end - 2;
  // those whose value byte does too, before end - 3.
  const auto gop = std::lower_bound(mGops.begin(), mGops.end(), first);
  if (gop != mGops.end() && *gop + 3 < end) {
    scan.StartCodes += CountBelow(*gop + 1) - CountBelow(first);
    scan.GopValueAt = *gop + 3 - base;
    return true;
  }
  scan.StartCodes += CountBelow(end - 3) - CountBelow(first);
  if (IsMarked(end - 3)) {
    scan.EndsInPrefix = true;
    return true;
  }
  if (end >= first + 4 && IsMarked(end - 4)) scan.EndsWithValue = true;
  return false;
}

}  // namespace morlint
