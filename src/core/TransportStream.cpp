/*
 * Reads MPEG transport streams: it finds where packets start, parses packet headers, and gathers
 * the PAT and PMT sections to learn which PID carries the video. For each packet,
 * TTransportStreamPayload tells the shared payload reader how many bytes to skip and how many are
 * video. It keeps the PMT PID, the video stream and a PES-header count across packets, so packets
 * must be read in file order.
 */
#include "core/TransportStream.h"

#include <algorithm>
#include <array>

namespace morlint {

namespace {

constexpr int PatPid = 0;
constexpr std::size_t PesHeaderFixed = 9;  // 00 00 01, id, length, two flag bytes, header length
// Packets that must agree on their sync bytes before a position counts as a packet start.
constexpr int SyncPackets = 4;

std::size_t SectionLength(const std::vector<std::uint8_t>& s) {
  // The 12-bit section_length plus the three bytes before it: s[1] = 0xB0 and s[2] = 0x0D give 3 +
  // 13 = 16; fewer than three bytes give 0, read as not yet known.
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
        // A 33-bit base at 90 kHz times 300, plus a 9-bit extension, gives the clock in 27 MHz
        // ticks.
        out.Pcr = base * 300 + extension;
      }
    }
    at = 5 + length;
  }
  out.PayloadOffset = out.HasPayload ? at : TsPacketSize;
  return true;
}

std::size_t FindTsSync(const std::uint8_t* data, std::size_t size, std::size_t packetSize) {
  const std::size_t prefix = packetSize - TsPacketSize;
  // A position counts only when SyncPackets sync bytes follow one packet apart. Starting at the
  // prefix keeps the packet start (at minus the prefix) inside the data. The offset returned is
  // that of the sync byte.
  for (std::size_t at = prefix; at + (SyncPackets - 1) * packetSize < size; ++at) {
    bool all = true;
    for (int n = 0; n < SyncPackets && all; ++n) all = data[at + n * packetSize] == SyncByte;
    if (all) return at;
  }
  return NoSync;
}

bool IsVideoStreamType(int type) {
  return type == 0x01 || type == 0x02 || type == 0x1B || type == 0x24;
}

bool CarriesGopHeaders(int type) { return type == 0x01 || type == 0x02; }

bool TSectionReader::Add(const std::uint8_t* payload, std::size_t size, bool start) {
  if (start) {
    if (size == 0) return false;
    const std::size_t pointer = payload[0];
    // The pointer field counts the bytes of an earlier section that come first; they are dropped.
    if (1 + pointer > size) return false;
    mSection.assign(payload + 1 + pointer, payload + size);
    mComplete = false;
  } else if (!mSection.empty() && !mComplete) {
    mSection.insert(mSection.end(), payload, payload + size);
  }
  const std::size_t length = SectionLength(mSection);
  // Returns true only once per section, when it first becomes whole; later continuation packets
  // are ignored until the next start.
  if (length == 0 || mSection.size() < length || mComplete) return false;
  mSection.resize(length);
  mComplete = true;
  return true;
}

int PmtPidOf(const std::vector<std::uint8_t>& pat) {
  const std::size_t end = SectionLength(pat);
  if (pat.empty() || pat[0] != 0x00 || end < 12) return -1;
  // Entries of four bytes start after the eight-byte header and stop before the four-byte CRC;
  // program 0 names the network PID and is passed over.
  for (std::size_t at = 8; at + 4 <= end - 4; at += 4) {
    const int program = pat[at] << 8 | pat[at + 1];
    if (program != 0) return (pat[at + 2] & 0x1F) << 8 | pat[at + 3];
  }
  return -1;
}

std::vector<TStreamInfo> StreamsOf(const std::vector<std::uint8_t>& pmt) {
  std::vector<TStreamInfo> streams;
  const std::size_t end = SectionLength(pmt);
  if (pmt.empty() || pmt[0] != 0x02 || end < 16) return streams;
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
  std::vector<std::uint8_t> copy;
  const std::uint64_t from = mFile.Position();
  const std::size_t reach = 64 * 1024 + SyncPackets * mPacketSize;
  const TLookAhead ahead = LookAhead(mFile, reach, copy);
  const std::size_t at = FindTsSync(ahead.Data, std::min(ahead.Size, reach), mPacketSize);
  if (at == NoSync) return false;
  // Back by the prefix, so that a 192-byte packet is read from its first byte.
  mFile.Seek(from + at - (mPacketSize - TsPacketSize));
  return true;
}

// Only the header, the adaptation field and what a table or a PES header
// needs are read byte by byte; the rest of the payload is passed over or
// handed out from the read buffer.
bool TTransportStreamPayload::ReadHeader() {
  std::array<std::uint8_t, TsPacketSize> packet{};
  for (std::size_t i = 0; i < mPacketSize - TsPacketSize; ++i)
    if (!mFile.ReadByte(packet[0])) return false;  // the prefix of a 192-byte packet
  std::size_t have = 0;
  const auto readTo = [&](std::size_t count) {
    for (; have < count; ++have)
      if (!mFile.ReadByte(packet[have])) return false;
    return true;
  };
  if (!readTo(5) || packet[0] != SyncByte) return false;
  const bool adaptation = (packet[3] & 0x20) != 0;
  // The adaptation length is capped so that the read stays inside the packet; ParseTsPacket then
  // rejects a length that overruns it.
  if (adaptation && !readTo(5 + std::min<std::size_t>(packet[4], TsPacketSize - 5))) return false;
  TTsPacket header;
  if (!ParseTsPacket(packet.data(), header)) return false;
  std::size_t size = TsPacketSize - header.PayloadOffset;
  const bool table = header.Pid == PatPid || header.Pid == mPmtPid;
  const bool video = header.Pid == mVideo.Pid && mVideo.Pid >= 0;
  if (table && size > 0) {
    if (!readTo(TsPacketSize)) return false;
    const std::uint8_t* payload = packet.data() + header.PayloadOffset;
    // A whole PAT yields the PMT's PID, and a whole PMT the video stream, so video is recognised
    // only once both tables have passed.
    if (header.Pid == PatPid && mPat.Add(payload, size, header.PayloadStart))
      mPmtPid = PmtPidOf(mPat.Section());
    else if (header.Pid == mPmtPid && mPmt.Add(payload, size, header.PayloadStart))
      mVideo = VideoStreamOf(mPmt.Section());
    return true;
  }
  // Bytes of the payload already read (the fifth byte, when there is no adaptation field).
  const std::size_t read = have - std::min(have, header.PayloadOffset);
  if (!video || size == 0) {
    mRest.Skip = size - read;
    return true;
  }
  // The video's PES header is no part of the elementary stream.
  std::size_t pesHeader = 0;
  if (header.PayloadStart) {
    if (!readTo(header.PayloadOffset + std::min(size, PesHeaderFixed))) return false;
    const std::uint8_t* payload = packet.data() + header.PayloadOffset;
    // Nine fixed bytes plus the header data length in byte 8; a payload shorter than nine bytes is
    // taken as all header. Example: size 184 and byte 8 equal to 5 give 14 header bytes and 170
    // video bytes.
    pesHeader = size >= PesHeaderFixed ? PesHeaderFixed + payload[8] : size;
    // What runs past this packet is carried over to the video's next packets.
    mPesHeaderLeft = pesHeader > size ? pesHeader - size : 0;
    pesHeader = std::min(pesHeader, size);
  } else if (mPesHeaderLeft > 0) {
    pesHeader = std::min(mPesHeaderLeft, size);
    mPesHeaderLeft -= pesHeader;
  }
  const std::size_t consumed = have - std::min(have, header.PayloadOffset);
  // Without a payload start or an adaptation field, the fifth byte read was video: consumed is 1
  // and pesHeader is 0, so the file steps back one byte.
  if (consumed > pesHeader) {
    // The byte read to look at the header was video: give it back.
    mFile.Seek(mFile.Position() - (consumed - pesHeader));
    mRest.Skip = 0;
  } else {
    mRest.Skip = pesHeader - consumed;
  }
  mRest.Video = size - pesHeader;
  return true;
}

}  // namespace morlint
