#include "core/model/Sources.h"

#include <cerrno>
#include <optional>
#include <utility>

#include "core/mpeg/PesClock.h"

namespace morlint {

namespace {

// Sort order: by first time code; a part ordered by its clock after all that
// have one; a part with neither after those.
bool SortsAfter(const TSourceEntry& a, const TSourceEntry& b) {
  const bool first = HasUsableTimecodes(a), second = HasUsableTimecodes(b);
  if (!second && OrderedByClock(b))
    return !first && (!OrderedByClock(a) || ClockDistance(*b.FirstPts, *a.FirstPts) > 0);
  if (!second) return false;
  return !first || TimecodeOrder(*a.FirstTimecode) > TimecodeOrder(*b.FirstTimecode);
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
  // One backward pass: the list was in order before the last append, so this
  // carries the new entry down to its place and leaves equal counts behind.
  for (std::size_t i = sources.size() - 1; i-- > 0;)
    if (SortsAfter(sources[i], sources[i + 1])) std::swap(sources[i], sources[i + 1]);
}

TChainCheck CheckSources(const TSourceList& sources) {
  if (sources.size() < 2) return {TChainFault::TooFewParts, 0};
  for (std::size_t i = 0; i < sources.size(); ++i)
    if (!HasUsableTimecodes(sources[i]) && !OrderedByClock(sources[i]))
      return {TChainFault::NoTimecode, i};
  const bool byClock = OrderedByClock(sources[0]);
  for (std::size_t i = 1; i < sources.size(); ++i)
    if (OrderedByClock(sources[i]) != byClock) return {TChainFault::MixedClocks, i};
  for (std::size_t i = 0; byClock && i + 1 < sources.size(); ++i) {
    const TSourceEntry &a = sources[i], &b = sources[i + 1];
    if (ClockDistance(*a.FirstPts, *b.FirstPts) == 0) return {TChainFault::SameStart, i};
    if (ClockDistance(*a.LastPts, *b.LastPts) <= 0) return {TChainFault::NotLater, i};
  }
  for (std::size_t i = 0; !byClock && i + 1 < sources.size(); ++i) {
    const std::int64_t aFirst = TimecodeOrder(*sources[i].FirstTimecode);
    const std::int64_t aLast = TimecodeOrder(*sources[i].LastTimecode);
    const std::int64_t bFirst = TimecodeOrder(*sources[i + 1].FirstTimecode);
    const std::int64_t bLast = TimecodeOrder(*sources[i + 1].LastTimecode);
    if (aFirst == bFirst) return {TChainFault::SameStart, i};
    if (!(aLast < bLast)) return {TChainFault::NotLater, i};
  }
  return {};
}

void RemoveSource(TSourceList& sources, std::size_t index) {
  if (index >= sources.size()) return;
  sources.erase(sources.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace morlint
