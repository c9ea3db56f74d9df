#include "core/model/Sources.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "core/mpeg/Mpeg.h"
#include "core/mpeg/PesClock.h"

namespace morlint {

namespace {

std::int64_t Wrapped(std::int64_t value, std::int64_t length) {
  value %= length;
  return value < 0 ? value + length : value;
}

// A part as a stretch of a circle: a day of time codes, or the clock's wrap.
struct TArc {
  std::int64_t Start = 0;  // on the circle
  std::int64_t Run = 0;    // to the last time code, shorter than the circle
};

constexpr std::int64_t ClockCircle = static_cast<std::int64_t>(PtsWrap);

TArc ArcOf(const TSourceEntry& entry, bool byClock) {
  if (byClock)
    return {Wrapped(static_cast<std::int64_t>(*entry.FirstPts % PtsWrap), ClockCircle),
            static_cast<std::int64_t>(*entry.LastPts - *entry.FirstPts)};
  const std::int64_t first = TimecodeOrder(*entry.FirstTimecode);
  return {Wrapped(first, TimecodeDay),
          Wrapped(TimecodeOrder(*entry.LastTimecode) - first, TimecodeDay)};
}

// Where the recording begins on the circle: at the end of the longest stretch
// that no part covers. The arcs are walked twice round, so that one that
// passes the circle's end covers the beginning of the second round.
std::int64_t CircleOrigin(std::vector<TArc> arcs, std::int64_t length) {
  if (arcs.empty()) return 0;
  std::sort(arcs.begin(), arcs.end(),
            [](const TArc& a, const TArc& b) { return a.Start < b.Start; });
  std::int64_t reach = arcs.front().Start, origin = arcs.front().Start;
  std::int64_t widest = std::numeric_limits<std::int64_t>::min();
  for (int round = 0; round < 2; ++round)
    for (const TArc& arc : arcs) {
      const std::int64_t start = arc.Start + round * length;
      if (round == 1 && start - reach > widest) {
        widest = start - reach;
        origin = arc.Start;
      }
      reach = std::max(reach, start + arc.Run);
    }
  return origin;
}

// The origin of the parts that count alike (by time code or by clock).
std::int64_t ListOrigin(const TSourceList& sources, bool byClock) {
  std::vector<TArc> arcs;
  for (const TSourceEntry& entry : sources)
    if (byClock ? OrderedByClock(entry) : HasUsableTimecodes(entry))
      arcs.push_back(ArcOf(entry, byClock));
  return CircleOrigin(std::move(arcs), byClock ? ClockCircle : TimecodeDay);
}

TPartSpan SpanOf(const TSourceEntry& entry, bool byClock, std::int64_t origin) {
  const TArc arc = ArcOf(entry, byClock);
  TPartSpan span;
  span.First = Wrapped(arc.Start - origin, byClock ? ClockCircle : TimecodeDay);
  span.Last = span.First + arc.Run;
  span.BytesBefore = entry.FirstPos;
  const std::uint64_t size = entry.Identity ? entry.Identity->Size : 0;
  span.BytesAfter = size > entry.LastPos ? size - entry.LastPos : 0;
  return span;
}

bool BeginsBefore(const TPartSpan& a, const TPartSpan& b) {
  return a.First != b.First ? a.First < b.First : a.BytesBefore > b.BytesBefore;
}

bool EndsAfter(const TPartSpan& a, const TPartSpan& b) {
  return a.Last != b.Last ? a.Last > b.Last : a.BytesAfter > b.BytesAfter;
}

// Parts with usable time codes sort first, then those ordered by their clock.
int SortGroup(const TSourceEntry& entry) {
  return HasUsableTimecodes(entry) ? 0 : OrderedByClock(entry) ? 1 : 2;
}

}  // namespace

bool HasUsableTimecodes(const TSourceEntry& entry) {
  return entry.Status == TSurveyStatus::Read && entry.FirstTimecode && entry.LastTimecode &&
         !(SamePicture(*entry.FirstTimecode, *entry.LastTimecode) &&
           entry.FirstPos != entry.LastPos);
}

TSurveyProblem SurveyProblemOf(const TSourceEntry& entry) {
  if (entry.Failure)
    return entry.Failure->Code() == std::errc::no_such_file_or_directory
               ? TSurveyProblem::Missing
               : TSurveyProblem::Unreadable;
  if (OrderedByClock(entry) || HasUsableTimecodes(entry)) return TSurveyProblem::None;
  return entry.ClockFault.Problem != TClockProblem::None ? TSurveyProblem::NoClock
                                                         : TSurveyProblem::NoGopHeader;
}

bool OrderedByClock(const TSourceEntry& entry) { return entry.FirstPts && entry.LastPts; }

bool SourceListFull(const TSourceList& sources) { return sources.size() >= MaxSources; }

void SortSources(TSourceList& sources) {
  if (sources.size() < 2) return;
  const std::int64_t origins[2] = {ListOrigin(sources, false), ListOrigin(sources, true)};
  std::stable_sort(
      sources.begin(), sources.end(), [&](const TSourceEntry& a, const TSourceEntry& b) {
        const int group = SortGroup(a);
        if (group != SortGroup(b)) return group < SortGroup(b);
        if (group == 2) return false;
        const bool byClock = group == 1;
        return BeginsBefore(SpanOf(a, byClock, origins[group]), SpanOf(b, byClock, origins[group]));
      });
}

bool HoldsLastGopHeaderOf(const TSourceEntry& earlier, const TSourceEntry& later) {
  const std::int64_t origin = Wrapped(TimecodeOrder(*earlier.FirstTimecode), TimecodeDay);
  return SpanOf(later, false, origin).First <= SpanOf(earlier, false, origin).Last;
}

TChainCheck CheckSources(const TSourceList& sources) {
  if (sources.size() < 2) return {TChainFault::TooFewParts, 0};
  for (std::size_t i = 0; i < sources.size(); ++i)
    if (!HasUsableTimecodes(sources[i]) && !OrderedByClock(sources[i]))
      return {TChainFault::NoTimecode, i};
  const bool byClock = OrderedByClock(sources[0]);
  for (std::size_t i = 1; i < sources.size(); ++i)
    if (OrderedByClock(sources[i]) != byClock) return {TChainFault::MixedClocks, i};
  const std::int64_t origin = ListOrigin(sources, byClock);
  for (std::size_t i = 0; i + 1 < sources.size(); ++i) {
    const TPartSpan a = SpanOf(sources[i], byClock, origin);
    const TPartSpan b = SpanOf(sources[i + 1], byClock, origin);
    if (a.First == b.First && a.BytesBefore == b.BytesBefore) return {TChainFault::SameStart, i};
    if (!EndsAfter(b, a)) return {TChainFault::NotLater, i};
  }
  return {};
}

void RemoveSource(TSourceList& sources, std::size_t index) {
  if (index >= sources.size()) return;
  sources.erase(sources.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace morlint
