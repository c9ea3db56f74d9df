#include "core/mpeg/StreamDemux.h"

#include <algorithm>
#include <map>

#include "core/mpeg/Mpeg.h"
#include "core/mpeg/PesClock.h"
#include "core/mpeg/ProgramMap.h"
#include "core/mpeg/ProgramStream.h"

namespace morlint {

namespace {

// A DVD's private stream 1 begins each packet with a substream id, the count
// of frames that begin in it and the pointer to the first (four bytes).
constexpr std::size_t DvdAudioHeader = 4;
// A bare elementary stream is handed on in pieces of this size.
constexpr std::size_t BarePiece = 64 * 1024;

std::optional<TStreamCodec> DvdSubstreamCodec(std::uint8_t substream) {
  if (substream >= 0x80 && substream <= 0x87) return TStreamCodec::Ac3;
  if (substream >= 0x88 && substream <= 0x8F) return TStreamCodec::Dts;
  if (substream >= 0xA0 && substream <= 0xA7) return TStreamCodec::DvdLpcm;
  return std::nullopt;
}

class TStreamTable {
 public:
  explicit TStreamTable(std::vector<TDemuxedStream>& streams) : mStreams(streams) {}
  // The stream's place in the list; it is added on its first packet.
  std::size_t IndexOf(int id, TStreamCodec codec) {
    const auto found = mIndex.find(id);
    if (found != mIndex.end()) return found->second;
    mIndex.emplace(id, mStreams.size());
    mStreams.push_back({id, codec, {}});
    return mStreams.size() - 1;
  }
  TDemuxedStream& At(std::size_t index) { return mStreams[index]; }
  TDemuxedStream& Of(int id, TStreamCodec codec) { return At(IndexOf(id, codec)); }

 private:
  std::vector<TDemuxedStream>& mStreams;
  std::map<int, std::size_t> mIndex;
};

// A header chain of program-stream headers begins at `at`: each ends where
// the next begins, three times (or the bytes end).
bool BeginsHeaderChain(const std::uint8_t* data, std::size_t size, std::size_t at) {
  for (int seen = 0; seen < 3; ++seen) {
    if (at + 4 > size) return seen > 0;
    if (!IsStartCode(data + at) || data[at + 3] < PackStartCode) return false;
    const std::optional<std::size_t> length = ProgramStreamHeaderLength(data + at, size - at);
    if (!length) return false;
    at += *length;
  }
  return true;
}

std::size_t FindHeaderChain(const std::uint8_t* data, std::size_t size, std::size_t from) {
  for (std::size_t at = from; at + 4 <= size; ++at)
    if (IsStartCode(data + at) && BeginsHeaderChain(data, size, at)) return at;
  return size;
}

void DemuxProgramStream(const std::uint8_t* data, std::size_t size, std::uint64_t base,
                        TStreamTable& table) {
  std::size_t at = FindHeaderChain(data, size, 0);
  while (at + 4 <= size) {
    const std::optional<std::size_t> length = ProgramStreamHeaderLength(data + at, size - at);
    if (!length || *length == 0 || data[at + 3] < PackStartCode) {
      at = FindHeaderChain(data, size, at + 1);
      continue;
    }
    const std::uint8_t id = data[at + 3];
    const std::size_t end = std::min(size, at + *length);
    const std::optional<TPesHeader> header =
        id >= FirstStreamId ? ReadPesHeader(data + at, end - at) : std::nullopt;
    if (header && at + header->PayloadOffset <= end) {
      std::size_t payload = at + header->PayloadOffset;
      std::optional<TStreamCodec> codec;
      int streamId = id;
      if (id >= FirstVideoStream && id <= LastVideoStream) {
        codec = TStreamCodec::Mpeg2Video;
      } else if (id >= FirstAudioStream && id <= LastAudioStream) {
        codec = TStreamCodec::MpegAudio;
      } else if (id == PrivateStream1 && payload + DvdAudioHeader <= end) {
        codec = DvdSubstreamCodec(data[payload]);
        streamId = PrivateStream1 << 8 | data[payload];
        payload += DvdAudioHeader;
      }
      if (codec) {
        TDemuxedPacket packet;
        packet.Offset = base + at;
        packet.Pts = header->Pts;
        packet.Dts = header->Dts;
        packet.Payload.assign(data + payload, data + end);
        packet.Pieces.push_back({0, base + payload});
        packet.Whole = at + *length <= size;
        table.Of(streamId, *codec).Packets.push_back(std::move(packet));
      }
    }
    at += *length;
  }
}

// A transport stream's PES packet as it is gathered, its header included.
struct TPesGathering {
  TDemuxedPacket Packet;
  bool Open = false;
};

void FinishPes(TPesGathering& gathering, TDemuxedStream& stream, bool whole) {
  if (!gathering.Open) return;
  gathering.Open = false;
  TDemuxedPacket& raw = gathering.Packet;
  const std::optional<TPesHeader> header = ReadPesHeader(raw.Payload.data(), raw.Payload.size());
  if (!header || header->PayloadOffset > raw.Payload.size()) return;
  TDemuxedPacket packet;
  packet.Offset = raw.Offset;
  packet.Pts = header->Pts;
  packet.Dts = header->Dts;
  packet.Whole = whole;
  const std::size_t skip = header->PayloadOffset;
  packet.Payload.assign(raw.Payload.begin() + static_cast<std::ptrdiff_t>(skip), raw.Payload.end());
  for (const TDemuxedPacket::TPiece& piece : raw.Pieces) {
    const std::size_t pieceEnd =
        &piece == &raw.Pieces.back() ? raw.Payload.size() : (&piece + 1)->At;
    if (pieceEnd <= skip) continue;
    const std::size_t from = std::max(piece.At, skip);
    packet.Pieces.push_back({from - skip, piece.Offset + (from - piece.At)});
  }
  stream.Packets.push_back(std::move(packet));
}

void DemuxTransportStream(const std::uint8_t* data, std::size_t size, std::uint64_t base,
                          std::size_t packetSize, const std::vector<TStreamInfo>& program,
                          TStreamTable& table) {
  std::map<int, TStreamCodec> codecs;
  const auto learn = [&](const std::vector<TStreamInfo>& streams) {
    for (const TStreamInfo& info : streams)
      if (const std::optional<TStreamCodec> codec = CodecOfStreamType(info.StreamType))
        codecs[info.Pid] = *codec;
  };
  learn(program);
  std::map<int, TPesGathering> gathering;
  std::map<int, std::size_t> streamOf;
  TSectionReader pat, pmt;
  int pmtPid = -1;
  const std::size_t prefix = packetSize - TsPacketSize;
  std::size_t sync = FindTsSync(data, size, packetSize);
  if (sync == NoSync) return;
  for (std::size_t at = sync - prefix; at + packetSize <= size; at += packetSize) {
    const std::uint8_t* packet = data + at + prefix;
    TTsPacket header;
    if (!ParseTsPacket(packet, header)) {
      const std::size_t next = at + 1 + prefix;
      const std::size_t found = FindTsSync(data + next, size - next, packetSize);
      if (found == NoSync) break;
      at = next + found - prefix - packetSize;
      continue;
    }
    if (!header.HasPayload || header.PayloadOffset >= TsPacketSize) continue;
    const std::uint8_t* payload = packet + header.PayloadOffset;
    const std::size_t payloadSize = TsPacketSize - header.PayloadOffset;
    if (header.Pid == PatPid) {
      if (pat.Add(payload, payloadSize, header.PayloadStart)) pmtPid = PmtPidOf(pat.Section());
      continue;
    }
    if (header.Pid == pmtPid) {
      if (pmt.Add(payload, payloadSize, header.PayloadStart)) learn(StreamsOf(pmt.Section()));
      continue;
    }
    const auto codec = codecs.find(header.Pid);
    if (codec == codecs.end()) continue;
    TPesGathering& pes = gathering[header.Pid];
    if (header.PayloadStart) {
      const std::size_t index = table.IndexOf(header.Pid, codec->second);
      streamOf[header.Pid] = index;
      FinishPes(pes, table.At(index), true);
      pes.Open = true;
      pes.Packet = {};
      pes.Packet.Offset = base + at;
    }
    if (!pes.Open) continue;
    pes.Packet.Pieces.push_back({pes.Packet.Payload.size(), base + (payload - data)});
    pes.Packet.Payload.insert(pes.Packet.Payload.end(), payload, payload + payloadSize);
  }
  // A PID whose packets never began a PES packet has no stream to finish.
  for (auto& [pid, pes] : gathering)
    if (pes.Open) FinishPes(pes, table.At(streamOf[pid]), false);
}

void DemuxBare(const std::uint8_t* data, std::size_t size, std::uint64_t base,
               TStreamTable& table) {
  const std::optional<TStreamCodec> codec = BareVideoCodec(data, size);
  if (!codec) return;
  TDemuxedStream& stream = table.Of(0, *codec);
  for (std::size_t at = 0; at < size; at += BarePiece) {
    TDemuxedPacket packet;
    packet.Offset = base + at;
    packet.Payload.assign(data + at, data + std::min(size, at + BarePiece));
    packet.Pieces.push_back({0, base + at});
    stream.Packets.push_back(std::move(packet));
  }
}

}  // namespace

bool IsVideoCodec(TStreamCodec codec) {
  return codec == TStreamCodec::Mpeg2Video || codec == TStreamCodec::H264 ||
         codec == TStreamCodec::Hevc;
}

std::uint64_t TDemuxedPacket::OffsetOf(std::size_t at) const {
  auto piece = std::upper_bound(Pieces.begin(), Pieces.end(), at,
                                [](std::size_t a, const TPiece& p) { return a < p.At; });
  if (piece == Pieces.begin()) return Offset;
  --piece;
  return piece->Offset + (at - piece->At);
}

std::optional<TStreamCodec> CodecOfStreamType(int streamType) {
  switch (streamType) {
    case Mpeg1VideoType:
    case Mpeg2VideoType:
      return TStreamCodec::Mpeg2Video;
    case H264VideoType:
      return TStreamCodec::H264;
    case HevcVideoType:
      return TStreamCodec::Hevc;
    case 0x03:
    case 0x04:
      return TStreamCodec::MpegAudio;
    case 0x0F:
      return TStreamCodec::Aac;
    case 0x11:
      return TStreamCodec::AacLatm;
    case 0x81:
      return TStreamCodec::Ac3;
    case 0x87:
      return TStreamCodec::EAc3;
    default:
      return std::nullopt;
  }
}

std::optional<TStreamCodec> BareVideoCodec(const std::uint8_t* data, std::size_t size) {
  for (std::size_t at = 0; at + 5 <= size; ++at) {
    if (!IsStartCode(data + at)) continue;
    const std::uint8_t value = data[at + 3];
    if (value == SequenceHeaderCode) return TStreamCodec::Mpeg2Video;
    if ((value & 0x80) != 0) continue;  // the forbidden bit of a NAL unit
    if ((value & 0x1F) == 7 && (value & 0x60) != 0) return TStreamCodec::H264;
    if ((value >> 1) == 32 && data[at + 4] == 0x01) return TStreamCodec::Hevc;
  }
  return std::nullopt;
}

std::vector<TDemuxedStream> DemuxStreams(const std::uint8_t* data, std::size_t size,
                                         std::uint64_t base, TContainer container,
                                         const std::vector<TStreamInfo>& program) {
  std::vector<TDemuxedStream> streams;
  TStreamTable table(streams);
  switch (container) {
    case TContainer::ProgramStream:
      DemuxProgramStream(data, size, base, table);
      break;
    case TContainer::TransportStream188:
    case TContainer::TransportStream192:
      DemuxTransportStream(data, size, base, PacketSizeOf(container), program, table);
      break;
    case TContainer::Bare:
      DemuxBare(data, size, base, table);
      break;
  }
  return streams;
}

}  // namespace morlint
