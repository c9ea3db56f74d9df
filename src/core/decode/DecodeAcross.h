#pragma once
// A seam proven by decoding across it: every video and audio stream of a
// small window around the cut is fed to libavcodec as the joined file would
// hold it, and each stream's frames must decode clean and their presentation
// times run on. Where that fails, each part's own share is decoded alone, to
// tell a seam that does not fit from a part that is damaged in itself.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/decode/VbvAccount.h"
#include "core/io/FileIO.h"
#include "core/mpeg/StreamDemux.h"

namespace morlint {

enum class TDecodeVerdict {
  Clean,            // every stream decodes clean across the cut, every frame accounted for
  Broken,           // errors, or frames missing or doubled, though each part alone is clean
  EarlierDamaged,   // the earlier part fails on its own near the cut
  LaterDamaged,     // the later part fails on its own near the cut
  NoDecoder,        // a stream's codec cannot be decoded here; the others are clean
  NothingToDecode,  // no video or audio stream in the window
};

enum class TStreamKind { Video, Audio };

struct TStreamDecode {
  TStreamKind Kind = TStreamKind::Video;
  TStreamCodec Codec = TStreamCodec::Mpeg2Video;
  int Id = 0;  // the stream id (0xBD00 | substream for private stream 1) or the PID
  bool HasDecoder = true;
  std::uint64_t Frames = 0;  // pictures or audio frames decoded across, from the first clean one
  std::uint64_t Errors = 0;  // after it
  // Presentation times were there to count by (not in a bare H.264 or HEVC
  // stream, nor in a bare MPEG-2 stream before its first GOP header or with
  // fields repeated).
  bool Countable = false;
  std::uint64_t FramesAccounted = 0;  // steps from frame to frame that ran on
  std::uint64_t MissingFrames = 0;
  std::uint64_t DoubledFrames = 0;
  double MissingSeconds = 0;
  double DoubledSeconds = 0;
  bool EarlierDamaged = false;  // decoded alone (only where the stream failed across)
  bool LaterDamaged = false;
  // Where the first fault lies: true in the later part, and the file offset
  // of the access unit before it.
  std::optional<std::uint64_t> FaultOffset;
  bool FaultInLater = false;
  std::vector<std::string> Messages;  // what the decoder logged across the cut
  TVbvAccount Vbv;                    // a constant-rate MPEG-1 or -2 video stream's bytes
  bool Failed() const {
    return Errors > 0 || MissingFrames > 0 || DoubledFrames > 0 || !Vbv.RunsOn;
  }
};

struct TSeamDecode {
  TDecodeVerdict Verdict = TDecodeVerdict::NothingToDecode;
  std::vector<TStreamDecode> Streams;  // in the order they appear in the window
  std::uint64_t WindowBegin = 0;       // in the earlier part
  std::uint64_t WindowEnd = 0;         // in the later part
  std::uint64_t BytesRead = 0;
  // Pictures of every video stream, and audio frames per audio stream in order.
  std::uint64_t Pictures() const;
  std::vector<std::uint64_t> AudioFrames() const;
  // The longest time missing in any stream (0 when none).
  double MissingSeconds() const;
  // Video bytes missing at the cut as a constant-rate stream's buffer model
  // tells them (doubled where negative; 0 where none could tell).
  std::int64_t MissingVideoBytes() const;
};

// The cut copies `earlier` up to `earlierEnd` (exclusive) and `later` from
// `laterBegin` on. The window reaches back to the last random-access point
// that lies half a second or more before the cut (its sequence header or
// SPS and PPS with it) and on to the first random-access point after it, its
// leading pictures and half a second; at most WindowReach bytes each way.
TSeamDecode DecodeAcross(TReadFile& earlier, std::uint64_t earlierEnd, TReadFile& later,
                         std::uint64_t laterBegin);

constexpr std::uint64_t WindowReach = std::uint64_t{8} << 20;

}  // namespace morlint
