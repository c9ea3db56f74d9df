#pragma once
// The GOP start codes of a whole read buffer, found once with the wide
// compares and then looked up for each run of video bytes in it, in a few
// steps whatever the run's length.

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

  // How many bytes from `at` (inside the bytes marked) on hold no beginning
  // of a GOP start code: up to the first one, or to the end of the bytes.
  std::size_t ClearFrom(const std::uint8_t* at) const;

  // For the start codes that begin in data[from, size) (a run it covers):
  // true when the scan is settled there, by the first GOP start code whose
  // value byte is in the run (scan.GopValueAt) or by 00 00 01 at the run's end
  // (scan.EndsInPrefix); otherwise scan.EndsWithValue tells whether the last
  // byte is the value byte of a start code.
  bool FindInRun(const std::uint8_t* data, std::size_t from, std::size_t size,
                 TBufferScan& scan) const;

 private:
  const std::uint8_t* mData = nullptr;
  std::size_t mSize = 0;
  std::vector<std::size_t> mGops;  // where 00 00 01 B8 begins, in order
};

}  // namespace morlint
