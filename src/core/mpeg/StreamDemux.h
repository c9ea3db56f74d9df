#pragma once
// Every video and audio stream of a stretch of a part, as whole PES packets:
// program streams (MPEG-1 and -2 packs, a DVD's private stream 1 with AC-3,
// DTS and LPCM), transport streams (the streams its PMT names) and bare
// elementary streams. What a decoder is fed at a seam.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/mpeg/TransportStream.h"
#include "core/mpeg/VideoPayload.h"

namespace morlint {

enum class TStreamCodec {
  Mpeg2Video,  // MPEG-1 or -2 video
  H264,
  Hevc,
  MpegAudio,  // MPEG-1 or -2 audio, layers I to III
  Aac,        // in ADTS frames
  AacLatm,
  Ac3,
  EAc3,
  Dts,
  DvdLpcm,  // a DVD's LPCM: each packet begins with its own three-byte header
};

bool IsVideoCodec(TStreamCodec codec);

// The stream's name within its container: a program stream's stream id (and
// for private stream 1 the substream id, as 0xBD00 | substream), a transport
// stream's PID; 0 for a bare elementary stream.
struct TDemuxedPacket {
  std::uint64_t Offset = 0;  // of the pack, TS packet or byte where the packet's header begins
  std::optional<std::uint64_t> Pts, Dts;
  std::vector<std::uint8_t> Payload;
  // Where each piece of the payload came from: Payload[At..] from file offset Offset.
  struct TPiece {
    std::size_t At = 0;
    std::uint64_t Offset = 0;
  };
  std::vector<TPiece> Pieces;
  bool Whole = true;  // false when the stretch ends inside it
  // The file offset of the payload byte at `at`.
  std::uint64_t OffsetOf(std::size_t at) const;
};

struct TDemuxedStream {
  int Id = 0;
  TStreamCodec Codec = TStreamCodec::Mpeg2Video;
  std::vector<TDemuxedPacket> Packets;  // in file order
};

// The streams of the `size` bytes at `data`, which lie at file offset `base`,
// read as `container`, in the order they first appear. A transport stream's
// streams are those of `program` (its PMT, read from the part's head) and of
// any PMT within the bytes; a packet before the first payload start of its
// stream is passed over, as is a program-stream packet before the first pack.
// A stream of no codec named here is left out.
std::vector<TDemuxedStream> DemuxStreams(const std::uint8_t* data, std::size_t size,
                                         std::uint64_t base, TContainer container,
                                         const std::vector<TStreamInfo>& program = {});

// The codec of a bare elementary stream from its first start codes: MPEG-2
// video (a sequence header), H.264 (an SPS) or HEVC (a VPS); nothing else.
std::optional<TStreamCodec> BareVideoCodec(const std::uint8_t* data, std::size_t size);

// The codec of a PMT stream type; nothing for one that carries no picture
// or sound named here.
std::optional<TStreamCodec> CodecOfStreamType(int streamType);

}  // namespace morlint
