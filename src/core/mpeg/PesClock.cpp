#include "core/mpeg/PesClock.h"

#include <algorithm>

#include "core/mpeg/ProgramMap.h"
#include "core/mpeg/ProgramStream.h"
#include "core/mpeg/TransportStream.h"

namespace morlint {

std::int64_t SystemClockStep(std::uint64_t from, std::uint64_t to) {
  constexpr std::uint64_t Wrap = PtsWrap * PcrPerTick;
  return static_cast<std::int64_t>((to + Wrap - from) % Wrap);
}

namespace {

// A PES header with its time stamps fits in this many bytes.
constexpr std::size_t PesHeaderReach = 32;

// Five bytes of a time stamp: 3 + 15 + 15 bits, each group ended by a marker bit.
std::optional<std::uint64_t> TimeStamp(const std::uint8_t* b) {
  if ((b[0] & 1) == 0 || (b[2] & 1) == 0 || (b[4] & 1) == 0) return std::nullopt;
  return (std::uint64_t{b[0]} >> 1 & 7) << 30 | std::uint64_t{b[1]} << 22 |
         (std::uint64_t{b[2]} >> 1) << 15 | std::uint64_t{b[3]} << 7 | std::uint64_t{b[4]} >> 1;
}

std::vector<std::uint8_t> ReadStretch(TReadFile& file, std::uint64_t from, std::uint64_t to) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(to - from));
  bytes.resize(file.PeekAt(from, bytes.data(), bytes.size()));
  return bytes;
}

void ReadTransportClocks(const std::vector<std::uint8_t>& bytes, std::uint64_t base,
                         std::size_t packetSize, const TVideoClockSource& source, std::size_t limit,
                         TVideoClocks& out) {
  const std::size_t prefix = packetSize - TsPacketSize;
  std::size_t at = FindTsSync(bytes.data(), bytes.size(), packetSize);
  if (at == NoSync) return;
  // The tables are followed too: a PMT that names another video PID means
  // the clock read here is not the whole part's.
  TSectionReader pat, pmt;
  int pmtPid = source.PmtPid;
  for (at -= prefix; at + packetSize <= bytes.size() && at < limit; at += packetSize) {
    const std::uint8_t* packet = bytes.data() + at + prefix;
    TTsPacket header;
    if (!ParseTsPacket(packet, header)) {
      // Lost footing: find it again after this packet.
      const std::size_t next = at + 1 + prefix;
      const std::size_t sync = FindTsSync(bytes.data() + next, bytes.size() - next, packetSize);
      if (sync == NoSync) return;
      at = next + sync - prefix - packetSize;
      continue;
    }
    if (header.PayloadOffset >= TsPacketSize) continue;
    const std::uint8_t* payload = packet + header.PayloadOffset;
    const std::size_t size = TsPacketSize - header.PayloadOffset;
    if (header.Pid == PatPid && pat.Add(payload, size, header.PayloadStart)) {
      pmtPid = PmtPidOf(pat.Section());
    } else if (header.Pid == pmtPid && pmtPid > 0 && pmt.Add(payload, size, header.PayloadStart)) {
      const int named = VideoStreamOf(pmt.Section()).Pid;
      if (named >= 0 && named != source.Pid) out.OtherPid = named;
    }
    if (header.Pid != source.Pid) continue;
    out.VideoSeen = true;
    if (!header.PayloadStart) continue;
    const std::optional<std::uint64_t> pts = PesPts(payload, size);
    if (pts) out.Clocks.push_back({base + at, *pts});
  }
}

void ReadProgramClocks(const std::vector<std::uint8_t>& bytes, std::uint64_t base,
                       std::size_t limit, TVideoClocks& out) {
  const std::uint8_t* data = bytes.data();
  const std::size_t size = bytes.size();
  // NoPack ends the walk: it lies past every limit.
  std::size_t at = FindPack(data, size);
  while (at < limit && at + 4 <= size) {
    const std::optional<std::size_t> length = ProgramStreamHeaderLength(data + at, size - at);
    if (!length || *length == 0) {
      at = FindPack(data, size, at + 1);
      continue;
    }
    if (data[at + 3] == FirstVideoStream) {
      out.VideoSeen = true;
      const std::optional<std::uint64_t> pts = PesPts(data + at, size - at);
      if (pts) out.Clocks.push_back({base + at, *pts});
    }
    at += *length;
  }
}

}  // namespace

std::int64_t ClockDistance(std::uint64_t from, std::uint64_t to) {
  const std::uint64_t forward = (to - from) % PtsWrap;
  return forward > PtsWrap / 2
             ? static_cast<std::int64_t>(forward) - static_cast<std::int64_t>(PtsWrap)
             : static_cast<std::int64_t>(forward);
}

std::optional<TPesHeader> ReadPesHeader(const std::uint8_t* data, std::size_t size) {
  if (size < 9 || !IsStartCode(data) || data[3] < FirstStreamId) return std::nullopt;
  TPesHeader header;
  if ((data[6] & 0xC0) == 0x80) {  // MPEG-2: flags, header length, PTS first
    header.PayloadOffset = 9 + std::size_t{data[8]};
    const int stamps = data[7] >> 6;
    if ((stamps & 2) != 0 && size >= 14 && (data[9] >> 4 & 0xE) == 0x2)
      header.Pts = TimeStamp(data + 9);
    if (stamps == 3 && size >= 19) header.Dts = TimeStamp(data + 14);
    return header;
  }
  // MPEG-1: stuffing, the buffer size, then '0010' or '0011' before the PTS,
  // or 0x0F for none.
  std::size_t at = 6;
  while (at < size && at < 6 + 16 && data[at] == 0xFF) ++at;
  if (at + 2 <= size && (data[at] & 0xC0) == 0x40) at += 2;
  if (at >= size) return std::nullopt;
  if (data[at] == 0x0F) {
    header.PayloadOffset = at + 1;
    return header;
  }
  const int flags = data[at] >> 4;
  if ((flags & 0xE) != 0x2 || at + 5 > size) return std::nullopt;
  header.Pts = TimeStamp(data + at);
  header.PayloadOffset = at + 5;
  if (flags == 0x3) {
    if (at + 10 > size) return std::nullopt;
    header.Dts = TimeStamp(data + at + 5);
    header.PayloadOffset = at + 10;
  }
  return header;
}

std::optional<std::uint64_t> PesPts(const std::uint8_t* data, std::size_t size) {
  const std::optional<TPesHeader> header = ReadPesHeader(data, size);
  return header ? header->Pts : std::nullopt;
}

TVideoClockSource FindVideoClockSource(TReadFile& file) {
  TVideoClockSource source{DetectContainer(file), -1, -1};
  if (source.Container != TContainer::TransportStream188 &&
      source.Container != TContainer::TransportStream192)
    return source;
  const TProgramMap map = ReadProgramMap(file, PacketSizeOf(source.Container));
  if (!map.Streams.empty()) source.PmtPid = map.PmtPid;
  source.Pid = map.Video().Pid;
  return source;
}

TVideoClocks ReadVideoClocks(TReadFile& file, const TVideoClockSource& source, std::uint64_t from,
                             std::uint64_t to) {
  TVideoClocks clocks;
  const std::uint64_t size = file.Size();
  to = std::min(to, size);
  if (from >= to) return clocks;
  // A header that begins before `to` is read whole.
  const std::uint64_t end = std::min<std::uint64_t>(size, to + M2tsPacketSize + PesHeaderReach);
  const std::vector<std::uint8_t> bytes = ReadStretch(file, from, end);
  const std::size_t limit = static_cast<std::size_t>(to - from);
  switch (source.Container) {
    case TContainer::TransportStream188:
    case TContainer::TransportStream192:
      if (source.Pid >= 0)
        ReadTransportClocks(bytes, from, PacketSizeOf(source.Container), source, limit, clocks);
      break;
    case TContainer::ProgramStream:
      ReadProgramClocks(bytes, from, limit, clocks);
      break;
    case TContainer::Bare:
      break;
  }
  return clocks;
}

}  // namespace morlint
