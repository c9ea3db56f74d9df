#pragma once
// A presentation time for the pictures of a bare MPEG-2 video stream, which
// carries no PTS: the GOP header's time code counts its first picture, the
// picture header's temporal_reference the picture's place within the GOP.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace morlint {

class TBarePictureClock {
 public:
  // The 90 kHz time of the picture in the access unit (its sequence and GOP
  // headers included); nothing before the first GOP header and frame rate.
  std::optional<std::uint64_t> Picture(const std::uint8_t* data, std::size_t size);

 private:
  std::optional<double> mFramesPerSecond;
  std::optional<std::int64_t> mGopFrames;  // the time code's picture count
};

}  // namespace morlint
