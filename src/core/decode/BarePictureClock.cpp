#include "core/decode/BarePictureClock.h"

#include <cmath>

#include "core/mpeg/Mpeg.h"
#include "core/mpeg/VideoHeaders.h"

namespace morlint {

namespace {
constexpr std::uint8_t PictureStartCode = 0x00;
}

std::optional<std::uint64_t> TBarePictureClock::Picture(const std::uint8_t* data,
                                                        std::size_t size) {
  for (std::size_t at = 0; at + 8 <= size; ++at) {
    if (!IsStartCode(data + at)) continue;
    const std::uint8_t value = data[at + 3];
    if (value == SequenceHeaderCode) {
      mFramesPerSecond = FramesPerSecond(data[at + 7] & 0x0F);
    } else if (value == GopStartCode) {
      const std::optional<TGopTimecode> timecode = CutGopTimecode(data + at + 4, false);
      if (timecode && mFramesPerSecond)
        mGopFrames = TimecodeFrameCount(*timecode, *mFramesPerSecond);
    } else if (value == PictureStartCode) {
      if (!mGopFrames || !mFramesPerSecond) return std::nullopt;
      const int temporalReference = data[at + 4] << 2 | data[at + 5] >> 6;
      const double ticks = double(*mGopFrames + temporalReference) * ClockRate / *mFramesPerSecond;
      return static_cast<std::uint64_t>(std::llround(ticks)) % PtsWrap;
    }
  }
  return std::nullopt;
}

}  // namespace morlint
