#include "core/mpeg/TransportStream.h"

#include <algorithm>
#include <array>

namespace morlint {

namespace {

constexpr std::size_t PesHeaderFixed = 9;  // 00 00 01, id, length, two flag bytes, header length
// Packets that must agree on their sync bytes before a position counts as a packet start.
constexpr int SyncPackets = 4;

std::size_t SectionLength(const std::vector<std::uint8_t>& s) {
  return s.size() < 3 ? 0 : 3 + ((std::size_t{s[1]} & 0x0F) << 8 | s[2]);
}

}  // namespace

bool ParseTsPacket(const std::uint8_t* p, TTsPacket& out) {
  if (p[0] != SyncByte) return false;
  out = {};
  out.PayloadStart = (p[1] & 0x40) != 0;
  out.Pid = (p[1] & 0x1F) << 8 | p[2];
  const int control = p[3] >> 4 & 0x03;
  out.HasAdaptation = (control & 0x02) != 0;
  out.HasPayload = (control & 0x01) != 0;
  out.Continuity = p[3] & 0x0F;
  std::size_t at = 4;
  if (out.HasAdaptation) {
    const std::size_t length = p[4];
    if (5 + length > TsPacketSize) return false;
    if (length > 0) {
      out.Discontinuity = (p[5] & 0x80) != 0;
      out.HasPcr = (p[5] & 0x10) != 0 && length >= 7;
      if (out.HasPcr) {
        const std::uint64_t base = std::uint64_t{p[6]} << 25 | std::uint64_t{p[7]} << 17 |
                                   std::uint64_t{p[8]} << 9 | std::uint64_t{p[9]} << 1 | p[10] >> 7;
        const std::uint64_t extension = (std::uint64_t{p[10]} & 0x01) << 8 | p[11];
        out.Pcr = base * PcrPerTick + extension;
      }
    }
    at = 5 + length;
  }
  out.PayloadOffset = out.HasPayload ? at : TsPacketSize;
  return true;
}

std::size_t FindTsSync(const std::uint8_t* data, std::size_t size, std::size_t packetSize) {
  const std::size_t prefix = packetSize - TsPacketSize;
  for (std::size_t at = prefix; at + (SyncPackets - 1) * packetSize < size; ++at) {
    bool all = true;
    for (int n = 0; n < SyncPackets && all; ++n) all = data[at + n * packetSize] == SyncByte;
    if (all) return at;
  }
  return NoSync;
}

bool IsVideoStreamType(int type) {
  return CarriesGopHeaders(type) || type == H264VideoType || type == HevcVideoType;
}

bool CarriesGopHeaders(int type) { return type == Mpeg1VideoType || type == Mpeg2VideoType; }

bool TSectionReader::Add(const std::uint8_t* payload, std::size_t size, bool start) {
  if (start) {
    if (size == 0) return false;
    const std::size_t pointer = payload[0];
    if (1 + pointer > size) return false;
    mSection.assign(payload + 1 + pointer, payload + size);
    mComplete = false;
  } else if (!mSection.empty() && !mComplete) {
    mSection.insert(mSection.end(), payload, payload + size);
  }
  const std::size_t length = SectionLength(mSection);
  if (length == 0 || mSection.size() < length || mComplete) return false;
  mSection.resize(length);
  mComplete = true;
  return true;
}

int PmtPidOf(const std::vector<std::uint8_t>& pat) {
  const std::size_t end = SectionLength(pat);
  if (pat.empty() || pat[0] != PatTableId || end < 12) return -1;
  for (std::size_t at = 8; at + 4 <= end - 4; at += 4) {
    const int program = pat[at] << 8 | pat[at + 1];
    if (program != 0) return (pat[at + 2] & 0x1F) << 8 | pat[at + 3];
  }
  return -1;
}

std::vector<TStreamInfo> StreamsOf(const std::vector<std::uint8_t>& pmt) {
  std::vector<TStreamInfo> streams;
  const std::size_t end = SectionLength(pmt);
  if (pmt.empty() || pmt[0] != PmtTableId || end < 16) return streams;
  std::size_t at = 12 + ((std::size_t{pmt[10]} & 0x0F) << 8 | pmt[11]);
  while (at + 5 <= end - 4) {
    streams.push_back({(pmt[at + 1] & 0x1F) << 8 | pmt[at + 2], pmt[at]});
    at += 5 + ((std::size_t{pmt[at + 3]} & 0x0F) << 8 | pmt[at + 4]);
  }
  return streams;
}

TStreamInfo VideoStreamOf(const std::vector<std::uint8_t>& pmt) {
  for (const TStreamInfo& stream : StreamsOf(pmt))
    if (IsVideoStreamType(stream.StreamType)) return stream;
  return {};
}

void TTransportStreamPayload::Seek(std::uint64_t offset) {
  TPacketPayload::Seek(offset);
  mPesHeaderLeft = 0;
}

bool TTransportStreamPayload::FindFooting() {
  const std::size_t reach = 64 * 1024 + SyncPackets * mPacketSize;
  if (mFile.AtEnd()) return false;
  std::size_t at = FindTsSync(mFile.Data(), std::min(mFile.Available(), reach), mPacketSize);
  if (at == NoSync && mFile.Available() < reach) {
    // The buffer ends within the reach: it is read anew from here, and the
    // packets after are looked at in it. A copy of the reach beside the buffer
    // would be read again for each packet that fails there.
    mFile.Fetch(mFile.Position(), reach);
    at = FindTsSync(mFile.Data(), std::min(mFile.Available(), reach), mPacketSize);
  }
  if (at == NoSync) return false;
  mFile.Skip(at - (mPacketSize - TsPacketSize));
  return true;
}

bool TTransportStreamPayload::ReadHeader() {
  const TLookAhead ahead = LookAhead(mFile, mPacketSize, mPacketCopy);
  return ReadPacketHeader(ahead.Data, ahead.Size);
}

bool TTransportStreamPayload::ReadHeaderInPlace() {
  return mFile.Available() >= mPacketSize && ReadPacketHeader(mFile.Data(), mFile.Available());
}

// Only the header, the adaptation field and what a table or a PES header
// needs are looked at; the rest of the payload is passed over or handed out
// from the read buffer. `size` bytes of the packet at the read position are
// at `data`. The read position moves on by what the header takes as read, so
// that a packet cut off by the end of the file, or one that is none, ends
// as it always has.
bool TTransportStreamPayload::ReadPacketHeader(const std::uint8_t* data, std::size_t size) {
  const std::size_t prefix = mPacketSize - TsPacketSize;  // of a 192-byte packet
  if (size < prefix + 5) return false;
  const std::uint8_t* packet = data + prefix;
  const std::size_t available = size - prefix;
  if (packet[0] != SyncByte) return false;
  // The bytes of the packet taken as read: its first five, and the
  // adaptation field whole.
  std::size_t have = 5;
  if ((packet[3] & 0x20) != 0) {
    have = 5 + std::min<std::size_t>(packet[4], TsPacketSize - 5);
    if (have > available) return false;
  }
  TTsPacket header;
  if (!ParseTsPacket(packet, header)) return false;
  const std::size_t payloadSize = TsPacketSize - header.PayloadOffset;
  const bool table = header.Pid == PatPid || header.Pid == mPmtPid;
  const bool video = header.Pid == mVideo.Pid && mVideo.Pid >= 0;
  if (table && payloadSize > 0) {
    if (available < TsPacketSize) return false;
    const std::uint8_t* payload = packet + header.PayloadOffset;
    if (header.Pid == PatPid && mPat.Add(payload, payloadSize, header.PayloadStart))
      mPmtPid = PmtPidOf(mPat.Section());
    else if (header.Pid == mPmtPid && mPmt.Add(payload, payloadSize, header.PayloadStart))
      mVideo = VideoStreamOf(mPmt.Section());
    Advance(prefix + TsPacketSize);
    return true;
  }
  if (!video || payloadSize == 0) {
    // The fifth byte, when there is no adaptation field, is one of the payload's.
    Advance(prefix + have);
    mRest.Skip = payloadSize - (have - std::min(have, header.PayloadOffset));
    return true;
  }
  // The video's PES header is no part of the elementary stream.
  std::size_t pesHeader = 0;
  if (header.PayloadStart) {
    have = std::max(have, header.PayloadOffset + std::min(payloadSize, PesHeaderFixed));
    if (have > available) return false;
    const std::uint8_t* payload = packet + header.PayloadOffset;
    pesHeader = payloadSize >= PesHeaderFixed ? PesHeaderFixed + payload[8] : payloadSize;
    mPesHeaderLeft = pesHeader > payloadSize ? pesHeader - payloadSize : 0;
    pesHeader = std::min(pesHeader, payloadSize);
  } else if (mPesHeaderLeft > 0) {
    pesHeader = std::min(mPesHeaderLeft, payloadSize);
    mPesHeaderLeft -= pesHeader;
  }
  // Of the payload looked at, what is video is handed out, not passed over.
  const std::size_t consumed = have - std::min(have, header.PayloadOffset);
  if (consumed > pesHeader) {
    Advance(prefix + have - (consumed - pesHeader));
    mRest.Skip = 0;
  } else {
    Advance(prefix + have);
    mRest.Skip = pesHeader - consumed;
  }
  mRest.Video = payloadSize - pesHeader;
  return true;
}

// A tight loop over the packet starts, a load and a compare of four header
// bytes and one of the last byte a packet: the video of the other packets
// (payload starts, adaptation fields, other PIDs) is left to ReadPacketHeader.
TPayloadRun TTransportStreamPayload::PassOverPackets(std::size_t clear) {
  const int pid = mVideo.Pid;
  if (pid < 0 || pid == PatPid || pid == mPmtPid || mPesHeaderLeft > 0) return {};
  const std::size_t prefix = mPacketSize - TsPacketSize;
  // Sync byte, no payload start, the PID, payload only; the error and
  // priority bits, the scrambling and the continuity counter go unread.
  const std::uint32_t mask = 0xFF5FFF30;
  const std::uint32_t plain =
      std::uint32_t{SyncByte} << 24 | static_cast<std::uint32_t>(pid) << 8 | 0x10;
  const std::uint8_t* data = mFile.Data();
  std::size_t at = 0;
  for (; at + mPacketSize <= clear; at += mPacketSize) {
    const std::uint8_t* packet = data + at + prefix;
    const std::uint32_t header = std::uint32_t{packet[0]} << 24 | std::uint32_t{packet[1]} << 16 |
                                 std::uint32_t{packet[2]} << 8 | packet[3];
    if ((header & mask) != plain || packet[TsPacketSize - 1] <= 1) break;
  }
  if (at == 0) return {};
  const std::uint64_t end = mFile.Position() + at;
  mFile.Skip(at);
  constexpr std::size_t video = TsPacketSize - 4;
  return {data + at - video, video, end - video};
}

// Moves the read position on, into the next buffer when the packet was read
// from a copy: in order, as a long scan reads.
void TTransportStreamPayload::Advance(std::size_t count) {
  while (count > 0 && !mFile.AtEnd()) {
    const std::size_t step = std::min(count, mFile.Available());
    mFile.Skip(step);
    count -= step;
  }
}

}  // namespace morlint
