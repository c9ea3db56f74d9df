#pragma once
// The stretch around a seam that a decode across it needs: from a random-
// access point before the cut to one after it, by the video stream's own
// headers and times.

#include <cstdint>
#include <vector>

#include "core/io/FileIO.h"
#include "core/mpeg/StreamDemux.h"

namespace morlint {

// What the window's edges are looked for in.
struct TWindowSource {
  TContainer Container = TContainer::Bare;
  std::vector<TStreamInfo> Program;  // a transport stream's streams, from its PMT
};

// Half a second of the 90 kHz clock: the least the window holds on either side.
constexpr std::int64_t WindowMargin = 45000;

// True when the payload holds the start of a random-access point: a sequence
// header (MPEG-2), an SPS (H.264), a VPS or SPS (HEVC).
bool HoldsRandomAccess(TStreamCodec codec, const std::vector<std::uint8_t>& payload);

// Where the window begins in the part that is copied up to `end`: the last
// random-access point at least WindowMargin before the end, within
// `reach` bytes. `bytesRead` grows by what was read.
std::uint64_t WindowBegin(TReadFile& file, const TWindowSource& source, std::uint64_t end,
                          std::uint64_t reach, std::uint64_t& bytesRead);

// Where it ends in the part copied from `begin`: after the first video packet
// that follows the first random-access point and its leading pictures and
// lies WindowMargin or more after `begin`, within `reach` bytes.
std::uint64_t WindowEnd(TReadFile& file, const TWindowSource& source, std::uint64_t begin,
                        std::uint64_t reach, std::uint64_t& bytesRead);

// The bytes [from, to) of the file.
std::vector<std::uint8_t> ReadStretch(TReadFile& file, std::uint64_t from, std::uint64_t to,
                                      std::uint64_t& bytesRead);

}  // namespace morlint
