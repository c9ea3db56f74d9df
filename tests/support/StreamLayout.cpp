#include "support/StreamLayout.h"

#include "support/TempDir.h"

namespace morlint {

namespace {

using TBytes = std::vector<std::uint8_t>;

bool StartCodeAt(const TBytes& b, std::size_t p) {
  return p + 4 <= b.size() && b[p] == 0 && b[p + 1] == 0 && b[p + 2] == 1;
}

bool IsVideoStreamId(std::uint8_t id) { return id >= 0xE0 && id <= 0xEF; }

// Packs and PES packets walked by their lengths; where the walk meets bytes
// that are no header (a VCD sector's zero padding), it picks up at the next pack.
std::vector<TUnit> ProgramUnits(const TBytes& b) {
  std::vector<TUnit> units;
  std::size_t p = 0;
  while (p + 6 <= b.size()) {
    if (!StartCodeAt(b, p) || (b[p + 3] != 0xBA && b[p + 3] < 0xBB && b[p + 3] != 0xB9)) {
      std::size_t next = p + 1;
      while (next + 4 <= b.size() && !(StartCodeAt(b, next) && b[next + 3] == 0xBA)) ++next;
      p = next;
      continue;
    }
    const std::uint8_t code = b[p + 3];
    if (code == 0xB9) {
      p += 4;
      continue;
    }
    TUnit unit;
    unit.Offset = p;
    if (code == 0xBA) {
      unit.PackStart = true;
      const bool mpeg2 = p + 14 <= b.size() && (b[p + 4] >> 6) == 1;
      p += mpeg2 ? 14 + (b[p + 13] & 7) : 12;
    } else {
      unit.Video = IsVideoStreamId(code);
      p += 6 + (std::size_t{b[p + 4]} << 8 | b[p + 5]);
    }
    units.push_back(unit);
  }
  for (std::size_t i = 0; i + 1 < units.size(); ++i)
    if (units[i].PackStart) units[i].Video = units[i + 1].Video;
  return units;
}

// The payload of a transport stream packet at `p`: its first byte's offset.
std::size_t PayloadStart(const TBytes& b, std::size_t p) {
  const bool adaptation = (b[p + 3] & 0x20) != 0;
  return p + 4 + (adaptation ? 1 + std::size_t{b[p + 4]} : 0);
}

bool BeginsKeyPicture(const TBytes& b, std::size_t from, std::size_t end) {
  for (std::size_t i = from; i + 4 <= end; ++i)
    if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1 && (b[i + 3] == 0xB3 || (b[i + 3] & 0x9F) == 7))
      return true;
  return false;
}

std::vector<TUnit> TransportUnits(const TBytes& b) {
  constexpr std::size_t Packet = 188;
  // The video PID: the first whose packet begins a PES packet of a video stream.
  int videoPid = -1;
  for (std::size_t p = 0; p + Packet <= b.size() && videoPid < 0; p += Packet) {
    const bool unitStart = (b[p + 1] & 0x40) != 0;
    const std::size_t payload = PayloadStart(b, p);
    if (unitStart && payload + 4 <= p + Packet && StartCodeAt(b, payload) &&
        IsVideoStreamId(b[payload + 3]))
      videoPid = (b[p + 1] & 0x1F) << 8 | b[p + 2];
  }
  std::vector<TUnit> units;
  for (std::size_t p = 0; p + Packet <= b.size(); p += Packet) {
    const int pid = (b[p + 1] & 0x1F) << 8 | b[p + 2];
    TUnit unit;
    unit.Offset = p;
    unit.Video = pid == videoPid;
    unit.Pat = pid == 0;
    unit.Null = pid == 0x1FFF;
    unit.KeyStart = unit.Video && (b[p + 1] & 0x40) != 0 &&
                    BeginsKeyPicture(b, std::min(PayloadStart(b, p), p + Packet), p + Packet);
    units.push_back(unit);
  }
  return units;
}

}  // namespace

TStreamLayout ReadLayout(const std::string& path, TContainer container) {
  const TBytes bytes = ReadAll(path);
  TStreamLayout layout;
  layout.Size = bytes.size();
  if (container == TContainer::Program) layout.Units = ProgramUnits(bytes);
  if (container == TContainer::Transport) layout.Units = TransportUnits(bytes);
  for (std::size_t i = 0; i + 4 <= bytes.size(); ++i)
    if (StartCodeAt(bytes, i) && bytes[i + 3] == 0xB8) layout.GopHeaders.push_back(i);
  return layout;
}

}  // namespace morlint
