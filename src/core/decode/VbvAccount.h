#pragma once
// Every byte of a constant-rate MPEG-1 or -2 video stream accounted for: its
// bytes enter the decoder's buffer at the stream's rate, so each picture's
// VBV delay follows from the one before, its frame time and the bytes between
// their start codes. Stuffing that decodes the same whether it is there or
// not (zero bytes, whole packets of them) still counts here.

#include <cstddef>
#include <cstdint>

namespace morlint {

struct TVbvAccount {
  // The stream gives a VBV delay at a constant rate, and it runs on by the
  // rule between every two pictures of each part's share alone.
  bool Countable = false;
  bool RunsOn = true;  // across the cut; true where not countable
  // Bytes missing at the cut (doubled where negative), as the delays tell them.
  std::int64_t MissingBytes = 0;
};

// The elementary stream of a window across a cut: `size` bytes at `es`, the
// later part's share from `split` on.
TVbvAccount AccountVbv(const std::uint8_t* es, std::size_t size, std::size_t split);

}  // namespace morlint
