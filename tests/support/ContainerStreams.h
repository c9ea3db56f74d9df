#pragma once
// Program and transport streams made around a given elementary stream, with
// the file offset of each of its bytes, for fixtures whose packet headers
// fall where the test wants them.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morlint {

struct TWrapped {
  std::vector<std::uint8_t> Bytes;
  std::vector<std::uint64_t> EsOffsets;  // file offset of each byte of the elementary stream
};

struct TProgramStreamLayout {
  bool Mpeg1 = false;
  // Video payload per PES packet; the elementary stream is cut at these sizes
  // in turn (the last size repeats).
  std::vector<std::size_t> Payloads = {2000};
  // Header data of each MPEG-2 video PES header (after its three fixed bytes):
  // mplex writes two zero bytes there when a packet has no time stamp.
  std::vector<std::uint8_t> HeaderData = {};
  // An audio PES after every video packet, with this payload (none when empty).
  std::vector<std::uint8_t> Audio = {};
};

TWrapped WrapProgramStream(const std::vector<std::uint8_t>& video,
                           const TProgramStreamLayout& layout);

struct TTransportStreamLayout {
  std::size_t PacketSize = 188;  // or 192, with a 4-byte prefix
  int VideoPid = 0x100;
  int StreamType = 0x02;
  // Every n-th video packet carries an adaptation field of this many bytes
  // (0: none), so that its payload is shorter.
  int AdaptationEvery = 0;
  std::size_t AdaptationBytes = 8;
};

// PAT and PMT first, then the video as one PES packet over as many packets as it takes.
TWrapped WrapTransportStream(const std::vector<std::uint8_t>& video,
                             const TTransportStreamLayout& layout);

}  // namespace morlint
