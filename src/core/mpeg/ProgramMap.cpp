#include "core/mpeg/ProgramMap.h"

#include <algorithm>

namespace morlint {

namespace {

constexpr std::size_t StretchSize = 64 * 1024;

}  // namespace

TStreamInfo TProgramMap::Video() const {
  for (const TStreamInfo& stream : Streams)
    if (IsVideoStreamType(stream.StreamType)) return stream;
  return {};
}

std::size_t PacketSizeOf(TContainer container) {
  return container == TContainer::TransportStream192 ? M2tsPacketSize : TsPacketSize;
}

TProgramMap ReadProgramMap(TReadFile& file, std::size_t packetSize) {
  TProgramMap map;
  const std::uint64_t reach = std::min<std::uint64_t>(ProgramMapReach, file.Size());
  // Read a stretch at a time: the tables mostly come first.
  std::vector<std::uint8_t> stretch(StretchSize);
  stretch.resize(file.PeekAt(
      0, stretch.data(), static_cast<std::size_t>(std::min<std::uint64_t>(StretchSize, reach))));
  const std::size_t sync = FindTsSync(stretch.data(), stretch.size(), packetSize);
  if (sync == NoSync) return map;
  const std::size_t prefix = packetSize - TsPacketSize;
  map.FirstPacket = sync - prefix;
  TSectionReader pat, pmt;
  for (std::uint64_t base = map.FirstPacket; base < reach;) {
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::uint64_t>(StretchSize / packetSize * packetSize, reach - base));
    stretch.resize(want);
    stretch.resize(file.PeekAt(base, stretch.data(), want));
    std::size_t at = 0;
    for (; at + packetSize <= stretch.size(); at += packetSize) {
      const std::uint8_t* bytes = stretch.data() + at + prefix;
      TTsPacket packet;
      if (!ParseTsPacket(bytes, packet) || packet.PayloadOffset >= TsPacketSize) continue;
      const std::uint8_t* payload = bytes + packet.PayloadOffset;
      const std::size_t size = TsPacketSize - packet.PayloadOffset;
      if (packet.Pid == PatPid) {
        if (packet.PayloadStart && !map.FirstPat) {
          map.FirstPat = base + at;
          if (HoldsWholeSection(bytes)) map.WholePat = base + at;
        }
        if (pat.Add(payload, size, packet.PayloadStart)) map.PmtPid = PmtPidOf(pat.Section());
      } else if (packet.Pid == map.PmtPid && map.PmtPid > 0) {
        if (packet.PayloadStart && !map.WholePmt && HoldsWholeSection(bytes))
          map.WholePmt = base + at;
        if (pmt.Add(payload, size, packet.PayloadStart)) {
          map.Streams = StreamsOf(pmt.Section());
          if (map.Video().Pid >= 0) return map;
        }
      }
    }
    if (at == 0) break;  // less than a packet is left
    base += at;
  }
  return map;
}

bool HoldsWholeSection(const std::uint8_t* packet) {
  TTsPacket header;
  if (!ParseTsPacket(packet, header) || !header.PayloadStart ||
      header.PayloadOffset + 4 > TsPacketSize)
    return false;
  const std::uint8_t* payload = packet + header.PayloadOffset;
  const std::size_t size = TsPacketSize - header.PayloadOffset;
  const std::size_t pointer = payload[0];
  if (1 + pointer + 3 > size) return false;
  const std::uint8_t* section = payload + 1 + pointer;
  return 1 + pointer + 3 + ((std::size_t{section[1]} & 0x0F) << 8 | section[2]) <= size;
}

}  // namespace morlint
