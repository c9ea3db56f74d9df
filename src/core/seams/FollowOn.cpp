#include "core/seams/FollowOn.h"

#include <algorithm>
#include <map>
#include <vector>

#include "core/io/BackWindows.h"

#include "core/mpeg/Mpeg.h"
#include "core/mpeg/PesClock.h"
#include "core/mpeg/ProgramMap.h"
#include "core/mpeg/ProgramStream.h"
#include "core/mpeg/TransportStream.h"
#include "core/mpeg/VideoHeaders.h"
#include "core/mpeg/VideoPayload.h"
#include "core/seams/ContainerRun.h"

namespace morlint {

namespace {

constexpr std::int64_t OneMillisecond = ClockRate / 1000;
// Where the GOP headers are looked for: the ends, and in a bare stream, which
// has no clock to tell the time, as far as it takes to find two.
constexpr std::uint64_t GopWindow = 2 * FollowOnWindow;
constexpr std::uint64_t GopReach = 16 * 1024 * 1024;
// Small reads, so that what the checks read is not much more than the windows.
constexpr std::size_t ReadBuffer = 64 * 1024;

// The clock values on each side of the boundary.
struct TBoundaryClocks {
  std::vector<std::int64_t> EarlierClocks;
  std::optional<std::int64_t> LaterClock;
};

// `to - from` on the 33-bit clock, the nearer of forward and back.
std::int64_t ClockStep(std::int64_t from, std::int64_t to) {
  return ClockDistance(static_cast<std::uint64_t>(from), static_cast<std::uint64_t>(to));
}

bool IsPack(const std::uint8_t* data, std::size_t size) {
  return IsStartCodeOf(data, size, PackStartCode);
}

// The clock values (SCR) of the packs that the lengths reach from the first
// pack of the tail, and of the first pack after the boundary.
TBoundaryClocks ProgramStreamClocks(const std::vector<std::uint8_t>& bytes, std::size_t boundary) {
  TBoundaryClocks result;
  const std::uint8_t* data = bytes.data();
  const std::size_t size = bytes.size();
  std::size_t at = FindPack(data, size, 0, boundary);
  if (at == NoPack) return result;
  for (;;) {
    const std::optional<std::size_t> next = NextProgramStreamHeader(data, size, at);
    if (!next) return result;
    at = *next;
    const std::optional<std::size_t> length = ProgramStreamHeaderLength(data + at, size - at);
    if (!length || *length == 0) return result;
    if (IsPack(data + at, size - at)) {
      const std::optional<std::uint64_t> clock = PackClock(data + at, size - at);
      if (!clock) return result;
      if (at >= boundary) {
        result.LaterClock = static_cast<std::int64_t>(*clock);
        return result;
      }
      result.EarlierClocks.push_back(static_cast<std::int64_t>(*clock));
    }
    at += *length;
    if (at > size) return result;  // a length past what is there
  }
}

// The PCRs of the first PID that carries one, a packet apart from the first
// sync of the tail. A packet split by the boundary belongs to the earlier side.
TBoundaryClocks TransportStreamClocks(const std::vector<std::uint8_t>& bytes, std::size_t boundary,
                                      std::size_t packetSize) {
  TBoundaryClocks result;
  const std::size_t prefix = packetSize - TsPacketSize;
  const std::size_t sync =
      FindTsSync(bytes.data(), std::min(bytes.size(), boundary + 3 * packetSize), packetSize);
  if (sync == NoSync || sync - prefix >= boundary) return result;
  int clockPid = -1;
  for (std::size_t at = sync - prefix; at + packetSize <= bytes.size(); at += packetSize) {
    TTsPacket packet;
    if (!ParseTsPacket(bytes.data() + at + prefix, packet)) return result;
    if (!packet.HasPcr || (clockPid >= 0 && clockPid != packet.Pid)) continue;
    clockPid = packet.Pid;
    const auto clock = static_cast<std::int64_t>(packet.Pcr / PcrPerTick);
    if (at < boundary)
      result.EarlierClocks.push_back(clock);
    else if (!result.LaterClock)
      result.LaterClock = clock;
  }
  return result;
}

std::vector<std::uint8_t> EndsJoined(TReadFile& earlier, std::uint64_t earlierSize,
                                     TReadFile& later, std::uint64_t laterSize,
                                     std::size_t& boundary) {
  const std::size_t tail =
      static_cast<std::size_t>(std::min<std::uint64_t>(earlierSize, FollowOnWindow));
  const std::size_t head =
      static_cast<std::size_t>(std::min<std::uint64_t>(laterSize, FollowOnWindow));
  std::vector<std::uint8_t> bytes(tail + head);
  boundary = earlier.PeekAt(earlierSize - tail, bytes.data(), tail);
  bytes.resize(boundary + later.PeekAt(0, bytes.data() + boundary, head));
  return bytes;
}

// The earlier part's last GOP headers: at least two where the reach holds
// them, each byte read once as the window widens back.
TVideoHeaders EarlierGops(TReadFile& file, TContainer container, std::uint64_t size) {
  const std::uint64_t reach = container == TContainer::Bare ? GopReach : GopWindow;
  TVideoHeaders all;
  for (TBackWindows windows(size, GopWindow); windows.More();) {
    const auto [from, to] = windows.Next();
    TVideoHeaders part = ReadVideoHeaders(file, container, from, to);
    part.Gops.insert(part.Gops.end(), all.Gops.begin(), all.Gops.end());
    if (part.FrameRateCode == 0) part.FrameRateCode = all.FrameRateCode;
    all = std::move(part);
    if (all.Gops.size() >= 2 || size - from >= reach) break;
  }
  return all;
}

TVideoHeaders LaterGops(TReadFile& file, TContainer container, std::uint64_t size) {
  const std::uint64_t reach = container == TContainer::Bare ? GopReach : GopWindow;
  std::uint64_t to = std::min<std::uint64_t>(size, GopWindow);
  TVideoHeaders headers = ReadVideoHeaders(file, container, 0, to);
  while (headers.Gops.empty() && to < std::min(size, reach)) {
    const std::uint64_t from = to;
    to = std::min(size, to * 2);
    TVideoHeaders more = ReadVideoHeaders(file, container, from, to);
    headers.Gops = std::move(more.Gops);
    if (headers.FrameRateCode == 0) headers.FrameRateCode = more.FrameRateCode;
  }
  return headers;
}

// A GOP header that the boundary splits is whole only in the two parts
// together: neither part's own headers hold it.
std::optional<TGopTimecode> HeaderAcross(TReadFile& earlier, std::uint64_t earlierSize,
                                         TReadFile& later, bool judge) {
  constexpr std::size_t Reach = GopHeaderLength - 1;
  std::uint8_t bytes[2 * Reach];
  const std::size_t before = static_cast<std::size_t>(std::min<std::uint64_t>(Reach, earlierSize));
  if (earlier.PeekAt(earlierSize - before, bytes, before) != before) return std::nullopt;
  const std::size_t size = before + later.PeekAt(0, bytes + before, Reach);
  for (std::size_t at = 0; at < before && at + GopHeaderLength <= size; ++at)
    if (IsStartCodeOf(bytes + at, size - at, GopStartCode))
      return CutGopTimecode(bytes + at + 4, judge);
  return std::nullopt;
}

// The time-code rule: how many seconds more than the largest step the first
// GOP of the later part comes after the last of the earlier one; 0 when it
// follows within the step, nothing when the time codes tell nothing.
std::optional<double> TimecodeExcess(const TVideoHeaders& earlier, const TVideoHeaders& later) {
  if (earlier.Gops.empty() || later.Gops.empty()) return std::nullopt;
  // Without a sequence header the pictures count 25 a second, as the time-code texts do.
  const double rate =
      FramesPerSecond(earlier.FrameRateCode != 0 ? earlier.FrameRateCode : later.FrameRateCode)
          .value_or(25);
  std::vector<std::int64_t> counts;
  for (const TGopTimecode& gop : earlier.Gops) counts.push_back(TimecodeFrameCount(gop, rate));
  std::int64_t largest = 0;
  for (std::size_t i = 1; i < counts.size(); ++i)
    largest = std::max(largest, counts[i] - counts[i - 1]);
  if (counts.size() < 2) {  // the later part's own steps say how long a GOP is
    for (std::size_t i = 1; i < later.Gops.size(); ++i)
      largest = std::max(largest, TimecodeFrameCount(later.Gops[i], rate) -
                                      TimecodeFrameCount(later.Gops[i - 1], rate));
    if (largest == 0) return std::nullopt;
  }
  const std::int64_t step = TimecodeFrameCount(later.Gops.front(), rate) - counts.back();
  if (step <= largest + 1) return 0.0;
  return static_cast<double>(step - largest) / rate;
}

}  // namespace

TFollowOn CheckFollowOn(const TOpenFile& earlierFile, const TOpenFile& laterFile,
                        TFollowOnRules rules) {
  TReadFile earlier(earlierFile, ReadBuffer);
  TReadFile later(laterFile, ReadBuffer);
  const std::uint64_t earlierSize = earlierFile.OpenedAs().Size;
  const std::uint64_t laterSize = laterFile.OpenedAs().Size;
  const TContainer container = DetectContainer(earlier);
  const bool bare = container == TContainer::Bare;

  TBoundaryClocks boundary;
  TContainerRun run;
  if (!bare) {
    std::size_t at = 0;
    const std::vector<std::uint8_t> bytes = EndsJoined(earlier, earlierSize, later, laterSize, at);
    if (container == TContainer::ProgramStream)
      boundary = ProgramStreamClocks(bytes, at);
    else
      boundary = TransportStreamClocks(bytes, at, PacketSizeOf(container));
    run = CheckContainerRun(earlierFile, laterFile, {earlierSize, 0});
  }
  // Sector numbers or a constant rate that run on count the bytes: the
  // clock's tolerance is not asked.
  const bool bytesCounted = run.RunsOn() && run.BytesCounted;

  // Bytes missing show first as time: the clock's step, else the time codes'.
  std::optional<std::int64_t> clockStep;
  if (!bytesCounted && !boundary.EarlierClocks.empty() && boundary.LaterClock) {
    clockStep = ClockStep(boundary.EarlierClocks.back(), *boundary.LaterClock);
    std::int64_t largest = 0;
    for (std::size_t i = 1; i < boundary.EarlierClocks.size(); ++i)
      largest =
          std::max(largest, ClockStep(boundary.EarlierClocks[i - 1], boundary.EarlierClocks[i]));
    if (boundary.EarlierClocks.size() >= 2 && *clockStep > largest + OneMillisecond)
      return {TGapCause::Time, static_cast<double>(*clockStep - largest) / ClockRate, run};
  }
  std::optional<double> excess;
  if (rules == TFollowOnRules::All) {  // GOP headers are read only for their time codes
    TVideoHeaders earlierGops = EarlierGops(earlier, container, earlierSize);
    if (const auto across = HeaderAcross(earlier, earlierSize, later, !bare))
      earlierGops.Gops.push_back(*across);
    excess = TimecodeExcess(earlierGops, LaterGops(later, container, laterSize));
  }
  if (excess && *excess > 0) return {TGapCause::Time, *excess, run};
  // A bare stream has only its time codes: when they tell nothing, nothing is proven.
  if (bare) return excess ? TFollowOn{} : TFollowOn{TGapCause::Unknown, std::nullopt, {}};
  if (!run.RunsOn()) return {TGapCause::Packets, std::nullopt, run};
  if (!bytesCounted && (!clockStep || *clockStep <= 0))
    return {TGapCause::Clock, std::nullopt, run};
  return {TGapCause::None, std::nullopt, run};
}

}  // namespace morlint
