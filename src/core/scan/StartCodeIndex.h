#pragma once
// The start codes of a whole read buffer, marked once with the wide compares
// and then counted for each run of video bytes in it, in a few steps whatever
// the run's length. The marking is done by the thread that read the buffer
// (AlternateReader), so the scan's own thread only counts.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/io/BufferStudy.h"
#include "core/scan/StartCodeScan.h"

namespace morlint {

class TStartCodeIndex : public TBufferStudy {
 public:
  void Study(const std::uint8_t* data, std::size_t size) override { Build(data, size); }

  // Marks data[0, size), which must stay as it is while the index is used.
  void Build(const std::uint8_t* data, std::size_t size, TScanWidth width = TScanWidth::Widest);
  // True when data[0, size) lies in the bytes marked.
  bool Covers(const std::uint8_t* data, std::size_t size) const {
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    const auto begin = reinterpret_cast<std::uintptr_t>(mData);
    return mData != nullptr && at >= begin && at + size <= begin + mSize;
  }

  // For the start codes that begin in data[from, size) (a run it covers):
  // adds those whose value byte is in the run to scan.StartCodes, up to and
  // including the first GOP start code. True when the scan is settled there,
  // by that GOP start code (scan.GopValueAt) or by 00 00 01 at the run's end
  // (scan.EndsInPrefix); otherwise scan.EndsWithValue tells whether the last
  // byte is the value byte of one counted.
  bool CountRun(const std::uint8_t* data, std::size_t from, std::size_t size,
                TBufferScan& scan) const;

 private:
  // Start codes that begin before q.
  std::size_t CountBelow(std::size_t q) const;
  bool IsMarked(std::size_t q) const { return (mBits[q / 64] >> (q % 64) & 1) != 0; }

  const std::uint8_t* mData = nullptr;
  std::size_t mSize = 0;
  std::vector<std::uint64_t> mBits;
  std::vector<std::size_t> mCountBefore;  // start codes before each word
  std::vector<std::size_t> mGops;
};

}  // namespace morlint
