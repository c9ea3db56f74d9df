#include "support/ContainerStreams.h"

#include <algorithm>

namespace morlint {

namespace {

using TBytes = std::vector<std::uint8_t>;

TBytes PackHeader(bool mpeg1) {
  if (mpeg1) return {0x00, 0x00, 0x01, 0xBA, 0x21, 0x00, 0x01, 0x00, 0x01, 0x80, 0x1B, 0x83};
  return {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8};
}

void Append(TBytes& to, const TBytes& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

void AppendLength(TBytes& to, std::size_t length) {
  to.push_back(static_cast<std::uint8_t>(length >> 8));
  to.push_back(static_cast<std::uint8_t>(length));
}

// A 188-byte packet: header, adaptation field of `adaptation` bytes (0: none), payload.
TBytes TsPacket(int pid, bool start, int& continuity, const TBytes& payload,
                std::size_t adaptation) {
  TBytes packet = {0x47, static_cast<std::uint8_t>((start ? 0x40 : 0) | (pid >> 8 & 0x1F)),
                   static_cast<std::uint8_t>(pid & 0xFF), 0};
  const std::size_t room = 184 - payload.size();
  const bool field = adaptation > 0 || room > 0;
  packet[3] = static_cast<std::uint8_t>((field ? 0x30 : 0x10) | (continuity++ & 0x0F));
  if (field) {
    const std::size_t length = room - 1;  // the length byte itself takes one
    packet.push_back(static_cast<std::uint8_t>(length));
    if (length > 0) packet.push_back(0x00);  // no flags
    for (std::size_t i = 1; i < length; ++i) packet.push_back(0xFF);
  }
  Append(packet, payload);
  return packet;
}

// A section in one packet's payload, with its pointer field and a CRC that is not checked.
TBytes Section(TBytes body) {
  body.insert(body.begin(), 0x00);  // the pointer field
  Append(body, {0xDE, 0xAD, 0xBE, 0xEF});
  return body;
}

}  // namespace

TWrapped WrapProgramStream(const TBytes& video, const TProgramStreamLayout& layout) {
  TWrapped out;
  std::size_t at = 0, packet = 0;
  while (at < video.size()) {
    const std::size_t want = layout.Payloads[std::min(packet++, layout.Payloads.size() - 1)];
    const std::size_t size = std::min(want, video.size() - at);
    Append(out.Bytes, PackHeader(layout.Mpeg1));
    TBytes header = {0x00, 0x00, 0x01, 0xE0};
    TBytes fields;
    if (layout.Mpeg1) {
      fields = {0x0F};  // no buffer size, no time stamp
    } else {
      fields = {0x81, 0x00, static_cast<std::uint8_t>(layout.HeaderData.size())};
      Append(fields, layout.HeaderData);
    }
    AppendLength(header, fields.size() + size);
    Append(out.Bytes, header);
    Append(out.Bytes, fields);
    for (std::size_t i = 0; i < size; ++i) {
      out.EsOffsets.push_back(out.Bytes.size());
      out.Bytes.push_back(video[at + i]);
    }
    at += size;
    if (!layout.Audio.empty()) {
      TBytes audio = {0x00, 0x00, 0x01, 0xC0};
      const TBytes audioFields = {0x81, 0x00, 0x00};
      AppendLength(audio, audioFields.size() + layout.Audio.size());
      Append(audio, audioFields);
      Append(audio, layout.Audio);
      Append(out.Bytes, audio);
    }
  }
  Append(out.Bytes, {0x00, 0x00, 0x01, 0xB9});
  return out;
}

TWrapped WrapTransportStream(const TBytes& video, const TTransportStreamLayout& layout) {
  TWrapped out;
  const std::size_t prefix = layout.PacketSize - 188;
  int patCc = 0, pmtCc = 0, videoCc = 0;
  // A packet behind its prefix; `esCount` bytes of the stream from `payloadFrom` in it.
  const auto put = [&](const TBytes& packet, std::size_t payloadFrom, std::size_t esCount) {
    for (std::size_t i = 0; i < prefix; ++i) out.Bytes.push_back(0);
    const std::size_t base = out.Bytes.size();
    Append(out.Bytes, packet);
    for (std::size_t i = 0; i < esCount; ++i) out.EsOffsets.push_back(base + payloadFrom + i);
  };
  const int pmtPid = 0x1000;
  const TBytes pat = Section({0x00, 0xB0, 0x0D, 0x00, 0x01, 0xC1, 0x00, 0x00, 0x00, 0x01,
                              static_cast<std::uint8_t>(0xE0 | pmtPid >> 8),
                              static_cast<std::uint8_t>(pmtPid & 0xFF)});
  put(TsPacket(0, true, patCc, pat, 0), 0, 0);
  const TBytes pmt = Section({0x02, 0xB0, 0x12, 0x00, 0x01, 0xC1, 0x00, 0x00,
                              static_cast<std::uint8_t>(0xE0 | layout.VideoPid >> 8),
                              static_cast<std::uint8_t>(layout.VideoPid & 0xFF), 0xF0, 0x00,
                              static_cast<std::uint8_t>(layout.StreamType),
                              static_cast<std::uint8_t>(0xE0 | layout.VideoPid >> 8),
                              static_cast<std::uint8_t>(layout.VideoPid & 0xFF), 0xF0, 0x00});
  put(TsPacket(pmtPid, true, pmtCc, pmt, 0), 0, 0);

  const TBytes pesHeader = {0x00, 0x00, 0x01, 0xE0, 0x00, 0x00, 0x80, 0x00, 0x00};
  std::size_t at = 0;
  for (int n = 0; at < video.size() || n == 0; ++n) {
    const bool first = n == 0;
    const std::size_t adaptation =
        layout.AdaptationEvery > 0 && n % layout.AdaptationEvery == layout.AdaptationEvery - 1
            ? layout.AdaptationBytes
            : 0;
    const std::size_t room = 184 - adaptation - (first ? pesHeader.size() : 0);
    const std::size_t size = std::min(room, video.size() - at);
    TBytes payload = first ? pesHeader : TBytes();
    const std::size_t esStart = payload.size();
    payload.insert(payload.end(), video.begin() + static_cast<std::ptrdiff_t>(at),
                   video.begin() + static_cast<std::ptrdiff_t>(at + size));
    const TBytes packet = TsPacket(layout.VideoPid, first, videoCc, payload, adaptation);
    put(packet, packet.size() - payload.size() + esStart, size);
    at += size;
  }
  return out;
}

}  // namespace morlint
