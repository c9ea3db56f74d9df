#pragma once
// The video bytes of a stretch of a part counted from bytes handed in as
// they are read, so that an overlap compared once need not be read again to
// count what of it is video.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/io/FileIO.h"
#include "core/mpeg/TransportStream.h"
#include "core/mpeg/VideoPayload.h"

namespace morlint {

// The bytes of a video packet's payload that are elementary stream: after
// the PES header where one begins.
std::size_t VideoEsBytes(const std::uint8_t* packet, const TTsPacket& header);

class TVideoCount {
 public:
  // For the part read by `file` (its first 64 KiB tell the container, the
  // tables of a transport stream its video PID); nullptr for a program
  // stream, whose video is found by its own reader (VideoStretch.h).
  static std::unique_ptr<TVideoCount> For(TReadFile& file);

  // The next bytes of the stretch, which begins at a packet start (of a
  // transport stream); a packet cut by the end of the stretch does not count.
  void Feed(const std::uint8_t* data, std::size_t size);
  std::uint64_t Bytes() const { return mBytes; }
  // Counts a new stretch from 0.
  void Restart() {
    mPartial.clear();
    mBytes = 0;
  }

 private:
  TVideoCount(std::size_t packetSize, int videoPid)
      : mPacketSize(packetSize), mVideoPid(videoPid) {}
  void Count(const std::uint8_t* packet);

  std::size_t mPacketSize;  // 0: a bare stream, every byte video
  int mVideoPid;
  std::vector<std::uint8_t> mPartial;  // the start of a packet cut by the last feed
  std::uint64_t mBytes = 0;
};

}  // namespace morlint
