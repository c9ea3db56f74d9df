#include "core/mpeg/VideoHeaders.h"

#include <array>
#include <cmath>
#include <memory>

namespace morlint {

namespace {

// How far into a transport stream its tables are looked for.
constexpr std::uint64_t TableReach = 1024 * 1024;

bool Possible(const TGopTimecode& t, bool marker) {
  return marker && t.Hours <= 23 && t.Minutes <= 59 && t.Seconds <= 59 && t.Pictures <= 59;
}

}  // namespace

TVideoHeaders ReadVideoHeaders(TReadFile& file, TContainer container, std::uint64_t from,
                               std::uint64_t to) {
  TVideoHeaders headers;
  const std::unique_ptr<TVideoPayload> payload = OpenVideoPayload(file, container);
  TPayloadCursor cursor(*payload);
  if (from > 0 && (container == TContainer::TransportStream188 ||
                   container == TContainer::TransportStream192)) {
    // The first video byte comes once the PAT and PMT have named the video PID.
    cursor.Seek(0);
    cursor.AtEnd();
  }
  cursor.Seek(from);
  const bool judge = container != TContainer::Bare;
  std::uint32_t window = 0xFFFFFFFF;  // the last bytes read
  std::uint8_t value = 0;
  while (cursor.Position() < to && cursor.ReadByte(value)) {
    window = window << 8 | value;
    if ((window & 0xFFFFFF00) != 0x00000100 ||
        (value != GopStartCode && value != SequenceHeaderCode))
      continue;
    std::array<std::uint8_t, 4> field{};
    bool complete = true;
    for (std::uint8_t& f : field) complete = complete && cursor.ReadByte(f);
    if (!complete) break;
    const std::uint32_t bits = std::uint32_t{field[0]} << 24 | std::uint32_t{field[1]} << 16 |
                               std::uint32_t{field[2]} << 8 | field[3];
    if (value == SequenceHeaderCode) {
      if (headers.FrameRateCode == 0) headers.FrameRateCode = field[3] & 0x0F;
      window = bits;
      continue;
    }
    std::optional<TGopTimecode> timecode = CutGopTimecode(field.data(), judge);
    if (!timecode) {
      window = bits;  // data, whose last zeros a start code may follow
      continue;
    }
    window = 0xFFFFFFFF;  // the header's bytes begin no start code
    timecode->Position = cursor.Position();
    headers.Gops.push_back(*timecode);
  }
  return headers;
}

std::optional<TGopTimecode> CutGopTimecode(const std::uint8_t* field, bool judge) {
  const std::uint32_t bits = std::uint32_t{field[0]} << 24 | std::uint32_t{field[1]} << 16 |
                             std::uint32_t{field[2]} << 8 | field[3];
  // drop-frame 1, hours 5, minutes 6, marker 1, seconds 6, pictures 6 bits
  TGopTimecode t;
  t.DropFrame = (bits >> 31 & 1) != 0;
  t.Hours = static_cast<int>(bits >> 26 & 0x1F);
  t.Minutes = static_cast<int>(bits >> 20 & 0x3F);
  t.Seconds = static_cast<int>(bits >> 13 & 0x3F);
  t.Pictures = static_cast<int>(bits >> 7 & 0x3F);
  if (judge && !Possible(t, (bits >> 19 & 1) != 0)) return std::nullopt;
  return t;
}

std::optional<double> FramesPerSecond(int frameRateCode) {
  switch (frameRateCode) {
    case 1:
      return 24000.0 / 1001;
    case 2:
      return 24;
    case 3:
      return 25;
    case 4:
      return 30000.0 / 1001;
    case 5:
      return 30;
    case 6:
      return 50;
    case 7:
      return 60000.0 / 1001;
    case 8:
      return 60;
    default:
      return std::nullopt;
  }
}

std::int64_t TimecodeFrameCount(const TTimecode& t, double framesPerSecond) {
  const std::int64_t nominal = std::llround(framesPerSecond);
  const std::int64_t minutes = std::int64_t{t.Hours} * 60 + t.Minutes;
  std::int64_t count = (minutes * 60 + t.Seconds) * nominal + t.Pictures;
  if (t.DropFrame && (nominal == 30 || nominal == 60)) {
    const std::int64_t dropped = nominal / 15;  // 2 at 29.97, 4 at 59.94
    count -= dropped * (minutes - minutes / 10);
  }
  return count;
}

}  // namespace morlint
