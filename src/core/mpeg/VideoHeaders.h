#pragma once
// The GOP headers and the frame rate of a stretch of a part's video stream,
// for the checks at a seam: small windows, read byte by byte.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/io/FileIO.h"
#include "core/mpeg/Mpeg.h"
#include "core/mpeg/Timecode.h"
#include "core/mpeg/VideoPayload.h"

namespace morlint {

// One GOP header's time code and where the header ends.
struct TGopTimecode : TTimecode {
  std::uint64_t Position = 0;  // just after the header, as the survey counts it
};

struct TVideoHeaders {
  std::vector<TGopTimecode> Gops;  // in file order
  int FrameRateCode = 0;           // of the first sequence header; 0 when none was met
};

// The GOP headers that begin in [from, to) of the video stream, read as
// `container`. In a program or transport stream a time code that no GOP
// header holds is passed over, as the scanner does. A transport stream's
// video PID is learnt from the tables at the start of the part first.
TVideoHeaders ReadVideoHeaders(TReadFile& file, TContainer container, std::uint64_t from,
                               std::uint64_t to);

// The time code in the four bytes after a GOP start code; nothing when `judge`
// (a program or transport stream) and the fields are ones no GOP header holds.
std::optional<TGopTimecode> CutGopTimecode(const std::uint8_t* field, bool judge);

// Pictures per second of a sequence header's frame-rate code (25, 29.97 ...);
// nothing for a code that names none.
std::optional<double> FramesPerSecond(int frameRateCode);

// The picture count of a time code at a rate: drop-frame codes at 29.97 and
// 59.94 leave out the numbers that drop-frame counting skips.
std::int64_t TimecodeFrameCount(const TTimecode& timecode, double framesPerSecond);

}  // namespace morlint
