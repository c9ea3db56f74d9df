#include "core/decode/FrameAccount.h"

#include <cmath>

#include "core/mpeg/Mpeg.h"
#include "core/mpeg/PesClock.h"

namespace morlint {

namespace {
// A break at the first frames, before any step ran on, is where the parser
// found its footing.
constexpr std::size_t FalseStart = 2;

bool StampedTwice(const std::vector<TDecodedFrame>& frames, std::size_t index) {
  return frames[index].Pts && index + 1 < frames.size() &&
         frames[index + 1].Pts == frames[index].Pts;
}

// The frame's time is off, but the next time runs on from the last one read
// with every frame between counted: a time put on the wrong frame, not a
// frame missing or doubled.
bool StrayTime(const std::vector<TDecodedFrame>& frames, std::size_t index, std::uint64_t anchor,
               double since, double lastDuration) {
  for (std::size_t next = index; next + 1 < frames.size();) {
    since += frames[next].Duration;
    const TDecodedFrame& frame = frames[++next];
    if (!frame.Pts || StampedTwice(frames, next)) continue;
    const double step = double(ClockDistance(anchor, *frame.Pts)) - since;
    return std::abs(step) * 2 < lastDuration;
  }
  return false;
}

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
    bool stampedTwice = StampedTwice(frames, index);
    if (frame.Pts && !stampedTwice && anchored && lastDuration > 0) {
      // How far this time lies from where the frames since the last one end.
      const double step = double(ClockDistance(anchor, *frame.Pts)) - since;
      ++account.Steps;
      account.Countable = true;
      if (std::abs(step) * 2 < lastDuration) {
        ++account.RanOn;
      } else if (StrayTime(frames, index, anchor, since, lastDuration)) {
        stampedTwice = true;  // its time is passed over as a doubled stamp's is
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
