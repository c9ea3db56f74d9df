#include "core/seams/ProgramStreamRun.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/mpeg/Mpeg.h"
#include "core/mpeg/NavPack.h"
#include "core/mpeg/PesClock.h"
#include "core/mpeg/ProgramStream.h"

namespace morlint {

namespace {

// Where the headers were found: every pack with its clock, every NAV pack.
struct TPackAt {
  std::size_t Index = 0;  // in the window's bytes
  std::size_t End = 0;    // where the next header begins
  TPackHeader Header;
};
struct TWalk {
  bool Reached = false;  // the walk came across the cut
  bool Broke = false;    // a length landed where no header begins
  std::size_t BrokeAt = 0;
  std::vector<TPackAt> Packs;
  std::vector<std::size_t> Headers;  // where each header begins
};

bool IsHeaderCode(std::uint8_t code) {
  return code == PackStartCode || code == ProgramEndCode || code >= SystemHeaderCode;
}

// A pack at `at` keeps the spacing of the two packs before it.
bool OnPackGrid(const TWalk& walk, std::size_t at) {
  const std::size_t count = walk.Packs.size();
  if (count < 2) return false;
  const std::size_t spacing = walk.Packs[count - 1].Index - walk.Packs[count - 2].Index;
  return at - walk.Packs[count - 1].Index == spacing;
}

// Headers by their lengths from `from` to the window's end.
TWalk WalkFrom(const TSeamWindow& w, std::size_t from) {
  const std::uint8_t* data = w.Bytes.data();
  const std::size_t size = w.Bytes.size();
  TWalk walk;
  std::size_t at = from;
  for (;;) {
    const std::optional<std::size_t> next = NextProgramStreamHeader(data, size, at);
    if (!next || (*next + 4 <= size && !IsHeaderCode(data[*next + 3]))) {
      walk.Broke = true;
      walk.BrokeAt = at;
      return walk;
    }
    // Zeros between packets (VCD sector padding) are passed over, but where
    // they touch the cut they must end on the stream's grid of packs: a
    // doubled or missing zero byte would otherwise read as running on.
    if (*next > at && at <= w.Boundary && *next >= w.Boundary && !OnPackGrid(walk, *next)) {
      walk.Broke = true;
      walk.BrokeAt = at;
      return walk;
    }
    at = *next;
    if (at >= w.Boundary) walk.Reached = true;
    const std::optional<std::size_t> length = ProgramStreamHeaderLength(data + at, size - at);
    if (!length) return walk;  // the bytes end within this header
    const std::optional<TPackHeader> pack = ReadPackHeader(data + at, size - at);
    if ((pack || data[at + 3] == ProgramEndCode) && !walk.Packs.empty() &&
        walk.Packs.back().End == 0)
      walk.Packs.back().End = at;
    if (pack) walk.Packs.push_back({at, 0, *pack});
    walk.Headers.push_back(at);
    at += *length;
    if (at >= size) return walk;
  }
}

// The first header in the tail from which the lengths walk across the cut.
std::optional<TWalk> WalkAcross(const TSeamWindow& w) {
  const std::uint8_t* data = w.Bytes.data();
  for (std::size_t at = 0; at + 4 <= w.Boundary; ++at) {
    if (!IsStartCode(data + at) || !IsHeaderCode(data[at + 3])) continue;
    TWalk walk = WalkFrom(w, at);
    if (walk.Reached || (walk.Broke && walk.BrokeAt >= w.Boundary)) return walk;
  }
  return std::nullopt;
}

TRuleRun PacketLengths(const std::optional<TWalk>& walk, const TSeamWindow& w) {
  TRuleRun run{TRunRule::PacketLengths, TRunVerdict::CannotTell, 0, std::nullopt};
  if (!walk) return run;
  if (walk->Broke) {
    run.Verdict = TRunVerdict::Breaks;
    run.Offset = w.Joined(walk->BrokeAt);
  } else {
    run.Verdict = TRunVerdict::RunsOn;
  }
  return run;
}

// The later part begins with the last bytes before the cut, from a header
// on, and they hold a clock (an SCR or a PTS): a stretch with a clock never
// comes twice in one stream, so those bytes are doubled.
TRuleRun RepeatedStretch(const std::optional<TWalk>& walk, const TSeamWindow& w) {
  TRuleRun run{TRunRule::RepeatedStretch, TRunVerdict::CannotTell, 0, std::nullopt};
  if (!walk) return run;
  const std::vector<std::size_t>& at = walk->Headers;
  const auto first =
      std::find_if(at.begin(), at.end(), [&](std::size_t i) { return i >= w.Boundary; });
  if (first == at.end() || first == at.begin()) return run;
  run.Verdict = TRunVerdict::RunsOn;
  const std::uint8_t* data = w.Bytes.data();
  const std::size_t size = w.Bytes.size();
  bool clocked = false;
  for (auto h = first; h != at.begin();) {
    --h;
    clocked = clocked || ReadPackHeader(data + *h, size - *h) || PesPts(data + *h, size - *h);
    const std::size_t length = *first - *h;
    if (!clocked || *first + length > size) continue;
    if (std::memcmp(data + *h, data + *first, length) != 0) continue;
    run.Verdict = TRunVerdict::Doubled;
    run.Offset = w.Joined(*first);
    run.MissingBytes = -static_cast<std::int64_t>(length);
    return run;
  }
  return run;
}

// The last NAV pack before the cut, found at sector starts back to NavReach.
struct TNavAt {
  std::uint64_t Joined = 0;
  TNavPack Nav;
};
std::optional<TNavAt> LastNavBefore(const TSeamWindow& w) {
  const std::uint64_t end = w.Cut.EarlierEnd;
  const std::uint64_t reach = std::min<std::uint64_t>(end, NavReach);
  constexpr std::size_t Step = 64 * 1024;
  for (std::uint64_t to = end; to > end - reach;) {
    const std::uint64_t from = std::max<std::uint64_t>(end - reach, to >= Step ? to - Step : 0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(to - from) + DvdSectorSize);
    bytes.resize(w.Earlier.PeekAt(from, bytes.data(), bytes.size()));
    std::uint64_t at = (to - 1) / DvdSectorSize * DvdSectorSize;
    for (; at >= from; at -= DvdSectorSize) {
      if (at + DvdSectorSize <= end) {
        const std::size_t i = static_cast<std::size_t>(at - from);
        if (const auto nav = ReadNavPack(bytes.data() + i, bytes.size() - i))
          return TNavAt{at, *nav};
      }
      if (at < DvdSectorSize) break;
    }
    to = from;
  }
  return std::nullopt;
}

// The first NAV pack at or after the cut, at the sectors the earlier one counts in.
std::optional<TNavAt> FirstNavAfter(const TSeamWindow& w) {
  const std::uint64_t laterEnd = w.Cut.EarlierEnd + (w.LaterSize - w.Cut.LaterBegin);
  const std::uint64_t reach = std::min<std::uint64_t>(laterEnd, w.Cut.EarlierEnd + NavReach);
  constexpr std::size_t Step = 64 * 1024;
  for (std::uint64_t from = w.Cut.EarlierEnd; from < reach; from += Step) {
    const std::vector<std::uint8_t> bytes = w.ReadJoined(from, Step + DvdSectorSize);
    for (std::size_t i = 0; i + 4 <= std::min<std::size_t>(bytes.size(), Step); ++i) {
      if (!IsStartCodeOf(bytes.data() + i, bytes.size() - i, PackStartCode)) continue;
      if (const auto nav = ReadNavPack(bytes.data() + i, bytes.size() - i))
        return TNavAt{from + i, *nav};
    }
  }
  return std::nullopt;
}

bool HasNavPacks(const TSeamWindow& w) {
  std::uint8_t first[DvdSectorSize];
  const std::size_t got = w.Earlier.PeekAt(0, first, sizeof first);
  if (ReadNavPack(first, got)) return true;
  for (std::size_t i = 0; i + 4 <= w.Bytes.size(); ++i)
    if (IsStartCodeOf(w.Bytes.data() + i, w.Bytes.size() - i, PackStartCode) &&
        ReadNavPack(w.Bytes.data() + i, w.Bytes.size() - i))
      return true;
  return false;
}

// The next NAV pack is where the last one before the cut points, numbered
// as many sectors on; a sector count off that grid is missing or doubled.
TRuleRun NavSectors(const TSeamWindow& w) {
  TRuleRun run{TRunRule::NavSectors, TRunVerdict::CannotTell, 0, std::nullopt};
  if (!HasNavPacks(w)) return run;
  const std::optional<TNavAt> before = LastNavBefore(w);
  if (!before || !before->Nav.Numbered()) return run;
  const std::optional<TNavAt> after = FirstNavAfter(w);
  if (!after || !after->Nav.Numbered()) return run;
  const std::uint64_t distance = after->Joined - before->Joined;
  run.Offset = after->Joined;
  if (distance % DvdSectorSize != 0) {  // the cut is off the sectors
    run.Verdict = TRunVerdict::Breaks;
    return run;
  }
  const auto sectors = static_cast<std::int64_t>(distance / DvdSectorSize);
  std::int64_t missing = 0;
  if (before->Nav.Sector != 0 || after->Nav.Sector != 0) {
    missing = static_cast<std::int64_t>(after->Nav.Sector) -
              static_cast<std::int64_t>(before->Nav.Sector) - sectors;
  } else if (before->Nav.NextVobu) {
    // Only the pointer: a NAV pack further on than it points may itself be
    // among the sectors missing, so only a nearer one counts them.
    missing = static_cast<std::int64_t>(*before->Nav.NextVobu) - sectors;
    if (missing < 0) {
      run.Verdict = TRunVerdict::Breaks;
      return run;
    }
  } else {
    return run;
  }
  if (missing == 0) {
    run.Verdict = TRunVerdict::RunsOn;
    run.Offset = 0;
    return run;
  }
  run.Verdict = missing > 0 ? TRunVerdict::Breaks : TRunVerdict::Doubled;
  run.MissingBytes = missing * static_cast<std::int64_t>(DvdSectorSize);
  return run;
}

// Constant rate: every step between the packs of the tail is its bytes at
// one rate (program_mux_rate, or VCD's, which counts the CD's 2,352-byte
// sectors: the tail's own). Then the step across the cut is too.
TRuleRun MuxRate(const std::optional<TWalk>& walk, const TSeamWindow& w) {
  TRuleRun run{TRunRule::MuxRate, TRunVerdict::CannotTell, 0, std::nullopt};
  if (!walk) return run;
  std::vector<TPackAt> tail, head;
  for (const TPackAt& p : walk->Packs) (p.Index < w.Boundary ? tail : head).push_back(p);
  if (tail.size() < 3 || head.empty()) return run;
  bool extended = false;
  for (const TPackAt& p : tail) extended = extended || (p.Header.Clock % PcrPerTick) != 0;
  const double rounding = extended ? 2.0 : static_cast<double>(PcrPerTick);
  const auto fits = [&](double ticksPerByte, const TPackAt& a, const TPackAt& b) {
    const double step = static_cast<double>(SystemClockStep(a.Header.Clock, b.Header.Clock));
    return std::abs(step - static_cast<double>(b.Index - a.Index) * ticksPerByte) <= rounding;
  };
  const auto constant = [&](double ticksPerByte) {
    for (std::size_t i = 1; i < tail.size(); ++i)
      if (!fits(ticksPerByte, tail[i - 1], tail[i])) return false;
    return true;
  };
  const TPackAt& last = tail.back();
  double ticksPerByte = last.Header.MuxRate == 0 ? 0
                                                 : static_cast<double>(ClockRate * PcrPerTick) /
                                                       (last.Header.MuxRate * 50.0);
  if (ticksPerByte == 0 || !constant(ticksPerByte)) {
    ticksPerByte =
        static_cast<double>(SystemClockStep(tail.front().Header.Clock, last.Header.Clock)) /
        static_cast<double>(last.Index - tail.front().Index);
    if (!constant(ticksPerByte)) return run;
  }
  const TPackAt& first = head.front();
  if (fits(ticksPerByte, last, first)) {
    run.Verdict = TRunVerdict::RunsOn;
    return run;
  }
  const double step = static_cast<double>(SystemClockStep(last.Header.Clock, first.Header.Clock));
  // A step back reads as a wrap: the nearer way round.
  const double wrap = static_cast<double>(PtsWrap * PcrPerTick);
  const double signedStep = step > wrap / 2 ? step - wrap : step;
  const auto missing = static_cast<std::int64_t>(
      std::llround(signedStep / ticksPerByte - static_cast<double>(first.Index - last.Index)));
  run.Verdict = missing < 0 ? TRunVerdict::Doubled : TRunVerdict::Breaks;
  run.Offset = w.Joined(first.Index);
  run.MissingBytes = missing;
  return run;
}

}  // namespace

std::vector<TRuleRun> ProgramStreamRules(const TSeamWindow& w) {
  const std::optional<TWalk> walk = WalkAcross(w);
  return {PacketLengths(walk, w), RepeatedStretch(walk, w), NavSectors(w), MuxRate(walk, w)};
}

}  // namespace morlint
