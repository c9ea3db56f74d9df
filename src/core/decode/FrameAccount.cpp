#include "core/decode/FrameAccount.h"

#include <cmath>

#include "core/mpeg/Mpeg.h"
#include "core/mpeg/PesClock.h"

namespace morlint {

namespace {
// A break at the first frames, before any step ran on, is where the parser
// found its footing.
constexpr std::size_t FalseStart = 2;
}  // namespace

TFrameAccount AccountFrames(const std::vector<TDecodedFrame>& frames) {
  TFrameAccount account;
  bool anchored = false;
  std::uint64_t anchor = 0;  // the last time read from the stream
  double since = 0;          // ticks of the frames given out since
  double lastDuration = 0;
  for (std::size_t index = 0; index < frames.size(); ++index) {
    const TDecodedFrame& frame = frames[index];
    // A parser may give a packet's time to the frame before the one it
    // belongs to as well: the time counts once, for the later frame. A frame
    // doubled still shows, as a step back from the frames before it.
    const bool stampedTwice =
        frame.Pts && index + 1 < frames.size() && frames[index + 1].Pts == frame.Pts;
    if (frame.Pts && !stampedTwice && anchored && lastDuration > 0) {
      // How far this time lies from where the frames since the last one end.
      const double step = double(ClockDistance(anchor, *frame.Pts)) - since;
      ++account.Steps;
      account.Countable = true;
      if (std::abs(step) * 2 < lastDuration) {
        ++account.RanOn;
      } else if (account.RanOn > 0 || index >= FalseStart) {
        if (account.RunsOn()) account.FirstBreakOffset = frame.Offset;
        const auto frameCount =
            static_cast<std::uint64_t>(std::max(1.0, std::round(std::abs(step) / lastDuration)));
        if (step > 0) {
          account.MissingFrames += frameCount;
          account.MissingSeconds += step / ClockRate;
        } else {
          account.DoubledFrames += frameCount;
          account.DoubledSeconds += -step / ClockRate;
        }
      }
    }
    if (frame.Pts && !stampedTwice) {
      anchor = *frame.Pts;
      since = 0;
      anchored = true;
    }
    since += frame.Duration;
    if (frame.Duration > 0) lastDuration = frame.Duration;
  }
  return account;
}

}  // namespace morlint
