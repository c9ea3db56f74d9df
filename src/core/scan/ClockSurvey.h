#pragma once
// The survey of a part whose GOP time codes cannot order it: the video clock
// at its start and at its end.

#include "core/host/Host.h"
#include "core/model/Sources.h"

namespace morlint {

// True when the GOP survey found no usable time codes in a part it could
// read: no GOP header, or one time code in its first and its last header.
bool NeedsClock(const TSourceEntry& entry);

// Reads the lowest video PTS in the part's start window and the highest in
// its end window (pictures are stored out of display order); a window that
// holds none widens as the GOP survey's tail window does, each byte read
// once, up to ClockReach from its end. Sets FirstPts, LastPts and the
// positions (TSourceEntry); sets only ClockFault when the clock
// cannot order the part: no video named or found, no PTS, a clock that steps
// back within a window or ends before it begins, a PMT in a window that names
// another video PID. TError passes on.
void SurveyClock(TSourceEntry& entry, THost& host);

// How far from each end a PTS is looked for.
constexpr std::uint64_t ClockReach = 64 * 1024 * 1024;

}  // namespace morlint
