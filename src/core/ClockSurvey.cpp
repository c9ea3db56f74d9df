#include "core/ClockSurvey.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/FileIO.h"
#include "core/PesClock.h"
#include "core/TimecodeText.h"

namespace morlint {

namespace {

// The first window at each end, as the GOP survey's tail.
constexpr std::uint64_t Window = 400000;
// Windows grow by doubling up to this length, then by this length.
constexpr std::uint64_t MaxWindow = 8 * 1024 * 1024;

// The lowest (or highest) PTS of a window, unwrapped against its first one.
TPictureClock Extreme(const std::vector<TPictureClock>& clocks, bool highest) {
  TPictureClock best = clocks.front();
  std::int64_t bestStep = 0;
  for (const TPictureClock& clock : clocks) {
    const std::int64_t step = ClockDistance(clocks.front().Pts, clock.Pts);
    if (highest ? step > bestStep : step < bestStep) {
      best = clock;
      bestStep = step;
    }
  }
  return best;
}

std::uint64_t Grown(std::uint64_t span) { return std::min(span * 2, span + MaxWindow); }

}  // namespace

bool NeedsClock(const TSourceEntry& entry) {
  if (entry.Cause) return false;
  const bool usable =
      TimecodeOrder(entry.FirstTimecode) && TimecodeOrder(entry.LastTimecode) &&
      !(entry.FirstTimecode == entry.LastTimecode && entry.FirstPos != entry.LastPos);
  return !usable;
}

void SurveyClock(TSourceEntry& entry, THost& host) {
  PassEvents(host);
  TReadFile file(entry.FileName);
  const TVideoClockSource source = FindVideoClockSource(file);
  if (source.Container == TContainer::Bare) return;
  const std::uint64_t size = file.Size();
  const std::uint64_t reach = std::min(size, ClockReach);

  std::optional<TPictureClock> first;
  for (std::uint64_t from = 0, span = Window; !first && from < reach; span = Grown(span)) {
    const std::uint64_t to = std::min(reach, from + span);
    const std::vector<TPictureClock> clocks = ReadVideoClocks(file, source, from, to);
    if (!clocks.empty()) first = Extreme(clocks, false);
    from = to;
    PassEvents(host);
  }
  if (!first) return;

  // From the end back, never before the first PTS.
  std::optional<TPictureClock> last;
  for (std::uint64_t to = size, span = Window; !last && to > first->Offset && size - to < reach;
       span = Grown(span)) {
    const std::uint64_t from = std::max(to > span ? to - span : 0, first->Offset);
    const std::vector<TPictureClock> clocks = ReadVideoClocks(file, source, from, to);
    if (!clocks.empty()) last = Extreme(clocks, true);
    to = from;
    PassEvents(host);
  }
  if (!last) last = first;
  file.Close();

  const std::int64_t run = ClockDistance(first->Pts, last->Pts);
  if (run < 0) return;  // the clock runs back: it orders nothing
  entry.FirstPts = first->Pts;
  entry.LastPts = first->Pts + static_cast<std::uint64_t>(run);
  entry.FirstTimecode = FormatClock(*entry.FirstPts);
  entry.FirstPos = first->Offset;
  entry.LastTimecode = FormatClock(*entry.LastPts);
  entry.LastPos = last->Offset;
}

}  // namespace morlint
