#include "core/decode/SeamWindow.h"

#include <algorithm>
#include <optional>

#include "core/mpeg/Mpeg.h"
#include "core/mpeg/PesClock.h"

namespace morlint {

namespace {

// The first stretch looked at each way; it doubles until the edge is found.
constexpr std::uint64_t FirstStretch = std::uint64_t{1} << 20;

const TDemuxedStream* VideoOf(const std::vector<TDemuxedStream>& streams) {
  for (const TDemuxedStream& stream : streams)
    if (IsVideoCodec(stream.Codec)) return &stream;
  return nullptr;
}

std::optional<std::uint64_t> LastPts(const TDemuxedStream& video) {
  for (auto packet = video.Packets.rbegin(); packet != video.Packets.rend(); ++packet)
    if (packet->Pts) return packet->Pts;
  return std::nullopt;
}

std::optional<std::uint64_t> FirstPts(const TDemuxedStream& video) {
  for (const TDemuxedPacket& packet : video.Packets)
    if (packet.Pts) return packet.Pts;
  return std::nullopt;
}

}  // namespace

bool HoldsRandomAccess(TStreamCodec codec, const std::vector<std::uint8_t>& payload) {
  for (std::size_t at = 0; at + 4 <= payload.size(); ++at) {
    if (!IsStartCode(payload.data() + at)) continue;
    const std::uint8_t value = payload[at + 3];
    switch (codec) {
      case TStreamCodec::Mpeg2Video:
        if (value == SequenceHeaderCode) return true;
        break;
      case TStreamCodec::H264:
        if ((value & 0x9F) == 7) return true;
        break;
      case TStreamCodec::Hevc:
        if ((value >> 1 & 0x3F) == 32 || (value >> 1 & 0x3F) == 33) return true;
        break;
      default:
        return false;
    }
  }
  return false;
}

std::vector<std::uint8_t> ReadStretch(TReadFile& file, std::uint64_t from, std::uint64_t to,
                                      std::uint64_t& bytesRead) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(to > from ? to - from : 0));
  bytes.resize(file.PeekAt(from, bytes.data(), bytes.size()));
  bytesRead += bytes.size();
  return bytes;
}

std::uint64_t WindowBegin(TReadFile& file, const TWindowSource& source, std::uint64_t end,
                          std::uint64_t reach, std::uint64_t& bytesRead) {
  for (std::uint64_t span = FirstStretch;; span *= 2) {
    span = std::min(span, reach);
    const std::uint64_t from = end > span ? end - span : 0;
    const std::vector<std::uint8_t> bytes = ReadStretch(file, from, end, bytesRead);
    const std::vector<TDemuxedStream> streams =
        DemuxStreams(bytes.data(), bytes.size(), from, source.Container, source.Program);
    const TDemuxedStream* video = VideoOf(streams);
    const bool last = from == 0 || span == reach;
    if (video == nullptr) {
      if (last || !streams.empty()) return from;
      continue;
    }
    const std::optional<std::uint64_t> endPts = LastPts(*video);
    std::vector<const TDemuxedPacket*> points;
    for (const TDemuxedPacket& packet : video->Packets)
      if (HoldsRandomAccess(video->Codec, packet.Payload)) points.push_back(&packet);
    // The last point far enough back; without times, the last but one.
    for (auto point = points.rbegin(); point != points.rend(); ++point) {
      const bool timed = endPts && (*point)->Pts;
      if (timed ? ClockDistance(*(*point)->Pts, *endPts) >= WindowMargin : point != points.rbegin())
        return (*point)->Offset;
    }
    if (last) return points.empty() ? from : points.front()->Offset;
  }
}

std::uint64_t WindowEnd(TReadFile& file, const TWindowSource& source, std::uint64_t begin,
                        std::uint64_t reach, std::uint64_t& bytesRead) {
  const std::uint64_t size = file.Size();
  for (std::uint64_t span = FirstStretch;; span *= 2) {
    span = std::min(span, reach);
    const std::uint64_t to = std::min(size, begin + span);
    const bool last = to == size || span == reach;
    const std::vector<std::uint8_t> bytes = ReadStretch(file, begin, to, bytesRead);
    const std::vector<TDemuxedStream> streams =
        DemuxStreams(bytes.data(), bytes.size(), begin, source.Container, source.Program);
    const TDemuxedStream* video = VideoOf(streams);
    if (video == nullptr) {
      if (last || !streams.empty()) return to;
      continue;
    }
    const std::optional<std::uint64_t> startPts = FirstPts(*video);
    // The window ends where the video packet after the one found begins, so
    // that the access unit in the one found is known whole.
    const std::vector<TDemuxedPacket>& packets = video->Packets;
    const TDemuxedPacket* point = nullptr;
    for (std::size_t i = 0; i + 1 < packets.size(); ++i) {
      const TDemuxedPacket& packet = packets[i];
      if (point == nullptr) {
        if (HoldsRandomAccess(video->Codec, packet.Payload)) point = &packet;
        continue;
      }
      if (startPts && point->Pts) {
        // Leading pictures come before the point in time; the first picture
        // after it in time ends them.
        if (packet.Pts && ClockDistance(*point->Pts, *packet.Pts) > 0 &&
            ClockDistance(*startPts, *packet.Pts) >= WindowMargin)
          return packets[i + 1].Offset;
      } else if (HoldsRandomAccess(video->Codec, packet.Payload)) {
        return packets[i + 1].Offset;
      }
    }
    if (last) return to;
  }
}

}  // namespace morlint
