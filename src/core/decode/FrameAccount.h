#pragma once
// Every frame accounted for: the presentation times of a stream's decoded
// frames run on, each by the duration of the frame before it. A frame missing
// whole decodes clean but leaves a step too long; a doubled one, a step back.

#include <cstdint>
#include <vector>

#include "core/decode/StreamDecoder.h"

namespace morlint {

struct TFrameAccount {
  bool Countable = false;   // times and durations were there to count by
  std::uint64_t Steps = 0;  // steps between times that were compared
  std::uint64_t RanOn = 0;  // of them, the ones that ran on
  std::uint64_t MissingFrames = 0;
  std::uint64_t DoubledFrames = 0;
  double MissingSeconds = 0;
  double DoubledSeconds = 0;
  // The offset of the access unit after the first step that does not run on.
  std::uint64_t FirstBreakOffset = 0;
  bool RunsOn() const { return MissingFrames == 0 && DoubledFrames == 0; }
};

// Frames in presentation order. A frame without a time takes the time the one
// before ends at; times wrap at 33 bits. A break at the second frame, before
// any step ran on, is not counted: a parser that picks up a stream in the
// middle of a frame may give its first frame the time of its neighbour. A step is taken as running
// on when it is within half a frame of the duration, which the clock's rounding to 90 kHz ticks
// stays within and a frame missing or doubled never does.
TFrameAccount AccountFrames(const std::vector<TDecodedFrame>& frames);

}  // namespace morlint
