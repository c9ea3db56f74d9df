#pragma once
// One demuxed stream fed to libavcodec's decoder with its checks on: what
// came out, frame by frame in presentation order, and every error it met.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/mpeg/StreamDemux.h"

namespace morlint {

// A picture or an audio frame as the decoder gave it out.
struct TDecodedFrame {
  std::optional<std::uint64_t> Pts;  // 90 kHz, where the stream carried one
  double Duration = 0;               // in 90 kHz ticks; 0 when the stream does not tell
  bool Damaged = false;              // decode_error_flags or AV_FRAME_FLAG_CORRUPT
  std::uint64_t Offset = 0;          // of the packet whose bytes began the access unit
};

struct TStreamDecoding {
  bool HasDecoder = true;
  std::vector<TDecodedFrame> Frames;  // in the order given out (presentation order)
  // Errors from where judging begins: negative returns of the decoder,
  // damaged frames and the decoder's own error messages.
  std::uint64_t Errors = 0;
  std::optional<std::uint64_t> FirstErrorOffset;  // of the access unit fed before the first error
  std::vector<std::uint64_t> ErrorOffsets;        // the same for every error, in order
  std::vector<std::string> Messages;              // the decoder's log, as it wrote it
  std::uint64_t AccessUnits = 0;                  // fed to the decoder
  std::vector<std::uint64_t> AccessUnitOffsets;   // where each began, in the order fed
};

// Decodes the stream's packets in order on one thread. The last access unit
// is left out when `dropLast` (the bytes may end inside it), and with it the
// frames that follow it in presentation order. Video is judged from its first
// random-access point, audio from the second of its first two clean frames
// in a row; the frames before are not kept.
TStreamDecoding DecodeStream(const TDemuxedStream& stream, bool dropLast);

}  // namespace morlint
