#pragma once
// The picture headers of an MPEG-1 or -2 video elementary stream with what
// the decoder's buffer model needs: where each picture begins, its VBV delay,
// its structure, and the rate and frame rate of the sequence it belongs to.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace morlint {

struct TCodedPicture {
  std::size_t Position = 0;  // of its start code in the stream
  int VbvDelay = 0;          // in 90 kHz ticks; 0xFFFF where the encoder gave none
  bool FieldPicture = false;
  bool RepeatFirstField = false;
  std::optional<double> BitRate;          // bits per second; nothing for a variable rate
  std::optional<double> FramesPerSecond;  // of the sequence header before it
};

constexpr int VbvDelayUnset = 0xFFFF;

// Every picture whose header lies wholly in the `size` bytes at `es`, in
// stream order; pictures before the first sequence header carry no rate.
std::vector<TCodedPicture> ReadCodedPictures(const std::uint8_t* es, std::size_t size);

}  // namespace morlint
