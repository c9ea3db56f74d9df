#pragma once
// The presentation times (PTS) of a part's video pictures, read from the PES
// headers of its video stream: in a transport stream the PID that the PMT
// names for the video, in a program stream the stream 0xE0.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/io/FileIO.h"
#include "core/mpeg/Mpeg.h"
#include "core/mpeg/VideoPayload.h"

namespace morlint {

// `to - from` on the wrapping clock, taken as the nearer of forward and back.
std::int64_t ClockDistance(std::uint64_t from, std::uint64_t to);

// `to - from` forward on the 27 MHz system clock (SCR or PCR), which wraps
// with the 33-bit clock.
std::int64_t SystemClockStep(std::uint64_t from, std::uint64_t to);

// A PES header's time stamps and where its payload begins (from data[0]).
struct TPesHeader {
  std::size_t PayloadOffset = 0;
  std::optional<std::uint64_t> Pts, Dts;
};
// The header at `data[0]` (00 00 01, stream id, length, then the MPEG-2 or
// the MPEG-1 header); nothing when the bytes are none.
std::optional<TPesHeader> ReadPesHeader(const std::uint8_t* data, std::size_t size);

// The PTS of a PES header at `data[0]` (00 00 01, stream id, length, then the
// MPEG-2 or the MPEG-1 header); nothing when it carries none.
std::optional<std::uint64_t> PesPts(const std::uint8_t* data, std::size_t size);

struct TPictureClock {
  std::uint64_t Offset = 0;  // of the packet whose PES header carries the PTS
  std::uint64_t Pts = 0;
};

// Where a part's video clock is read.
struct TVideoClockSource {
  TContainer Container = TContainer::Bare;
  int Pid = -1;  // transport streams: the video PID, -1 when the tables name none
  int PmtPid = -1;
};

// The container and, for a transport stream, the video PID from the first
// PAT and PMT within the part's first few MiB.
TVideoClockSource FindVideoClockSource(TReadFile& file);

// What a stretch of the part holds of its video clock.
struct TVideoClocks {
  std::vector<TPictureClock> Clocks;  // in file order
  bool VideoSeen = false;             // a packet of the video PID, or a video PES header
  // Transport streams: another video PID that a PMT in the stretch names; -1 when none does.
  int OtherPid = -1;
};

// The video PTS of the PES headers that begin in [from, to), in file order.
// A program stream is walked by its headers' lengths from its first pack in
// the stretch; bytes that are no header are passed over to the next pack.
TVideoClocks ReadVideoClocks(TReadFile& file, const TVideoClockSource& source, std::uint64_t from,
                             std::uint64_t to);

}  // namespace morlint
