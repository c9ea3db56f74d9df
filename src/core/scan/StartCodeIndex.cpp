#include "core/scan/StartCodeIndex.h"

#include <algorithm>

namespace morlint {

namespace {

bool IsPrefixAt(const std::uint8_t* data, std::size_t p) {
  return data[p] == 0 && data[p + 1] == 0 && data[p + 2] == 1;
}

}  // namespace

void TStartCodeIndex::Build(const std::uint8_t* data, std::size_t size, TScanWidth width) {
  mData = data;
  mSize = size;
  mGops.clear();
  MarkGopStartCodes(data, size, mGops, width);
}

std::size_t TStartCodeIndex::ClearFrom(const std::uint8_t* at) const {
  const std::size_t from = static_cast<std::size_t>(at - mData);
  const auto gop = std::lower_bound(mGops.begin(), mGops.end(), from);
  return (gop != mGops.end() ? *gop : mSize) - from;
}

bool TStartCodeIndex::FindInRun(const std::uint8_t* data, std::size_t from, std::size_t size,
                                TBufferScan& scan) const {
  const std::size_t base = static_cast<std::size_t>(data - mData);
  const std::size_t first = base + from, end = base + size;
  if (end < first + 3) return false;  // no 00 00 01 fits
  const auto gop = std::lower_bound(mGops.begin(), mGops.end(), first);
  if (gop != mGops.end() && *gop + 3 < end) {
    scan.GopValueAt = *gop + 3 - base;
    return true;
  }
  if (IsPrefixAt(mData, end - 3)) {
    scan.EndsInPrefix = true;
    return true;
  }
  if (end >= first + 4 && IsPrefixAt(mData, end - 4)) scan.EndsWithValue = true;
  return false;
}

}  // namespace morlint
