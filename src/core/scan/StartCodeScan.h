#pragma once
// Finds MPEG start codes (00 00 01 and a value byte) in a buffer at memory
// speed: wide compares look for GOP start codes block by block, and only a
// block with one is looked at position by position.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morlint {

struct TBufferScan {
  static constexpr std::size_t NoGop = static_cast<std::size_t>(-1);

  // Index of the value byte B8 of the first GOP start code, or NoGop.
  std::size_t GopValueAt = NoGop;
  // Without a GOP start code: the buffer ends in 00 00 01 whose value byte is
  // not in it, its last byte is the value byte of a start code, and
  // the zero bytes at its end (0 to 2) that a next buffer may complete.
  bool EndsInPrefix = false;
  bool EndsWithValue = false;
  int TrailingZeros = 0;
};

// How wide the compares are: the widest the processor has, or narrower ones,
// which give the same results (tests hold them against each other).
enum class TScanWidth { Widest, Avx2, Sse2, Bytes };

// Looks through data[from, size) for start codes as a byte-wise window would
// that holds `carriedZeros` zero bytes (0 to 2) before data[from], and stops
// at the first GOP start code (value B8).
TBufferScan ScanBuffer(const std::uint8_t* data, std::size_t from, std::size_t size,
                       int carriedZeros, TScanWidth width = TScanWidth::Widest);

class TStartCodeIndex;

// What ScanBuffer finds in data[from, size), a run inside the bytes that
// `index` was built on, with the start codes taken from the index.
TBufferScan ScanIndexed(const TStartCodeIndex& index, const std::uint8_t* data, std::size_t from,
                        std::size_t size, int carriedZeros);

// Lists in `gops`, in order, each q of data[0, size) where 00 00 01 B8 begins.
void MarkGopStartCodes(const std::uint8_t* data, std::size_t size, std::vector<std::size_t>& gops,
                       TScanWidth width = TScanWidth::Widest);
// True when the processor marks them with wide compares; the byte loop that
// marks them otherwise costs more than a search would win by the marks.
bool WideMarkingAvailable();

}  // namespace morlint
