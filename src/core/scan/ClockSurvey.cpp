#include "core/scan/ClockSurvey.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/io/BackWindows.h"
#include "core/io/FileIO.h"
#include "core/mpeg/Mpeg.h"
#include "core/mpeg/PesClock.h"
#include "core/mpeg/Timecode.h"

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

// Pictures stored out of order step back a few pictures; a step back by more
// than this is the clock running back.
constexpr std::int64_t ReorderReach = ClockRate;

bool StepsBack(const std::vector<TPictureClock>& clocks) {
  for (std::size_t i = 1; i < clocks.size(); ++i)
    if (ClockDistance(clocks[i - 1].Pts, clocks[i].Pts) < -ReorderReach) return true;
  return false;
}

// What a window says against the clock ordering the part, if anything.
TClockProblem ProblemOf(const TVideoClocks& read) {
  if (read.OtherPid >= 0) return TClockProblem::VideoPidChanges;
  return StepsBack(read.Clocks) ? TClockProblem::RunsBack : TClockProblem::None;
}

}  // namespace

bool NeedsClock(const TSourceEntry& entry) {
  return entry.Status != TSurveyStatus::Failed && !HasUsableTimecodes(entry);
}

void SurveyClock(TSourceEntry& entry, THost& host) {
  CheckStop(host);
  TReadFile file(entry.FileName);
  const TVideoClockSource source = FindVideoClockSource(file);
  if (source.Container == TContainer::Bare) return;
  const bool transport = source.Container != TContainer::ProgramStream;
  TClockFault& fault = entry.ClockFault;
  fault.Pid = source.Pid;
  if (transport && source.Pid < 0) {
    fault.Problem = TClockProblem::NoVideoTable;
    return;
  }
  const std::uint64_t size = file.Size();
  const std::uint64_t reach = std::min(size, ClockReach);
  // Reads a window and keeps what it says against the order; the survey
  // stops at the first such window.
  const auto read = [&](std::uint64_t from, std::uint64_t to) {
    TVideoClocks clocks = ReadVideoClocks(file, source, from, to);
    fault.Problem = ProblemOf(clocks);
    fault.LaterPid = clocks.OtherPid;
    return clocks;
  };

  std::optional<TPictureClock> first;
  bool videoSeen = false;
  for (std::uint64_t from = 0, span = Window;
       !first && from < reach && fault.Problem == TClockProblem::None;
       span = GrownWindow(span, MaxWindow)) {
    const std::uint64_t to = std::min(reach, from + span);
    const TVideoClocks clocks = read(from, to);
    videoSeen = videoSeen || clocks.VideoSeen;
    if (!clocks.Clocks.empty()) first = Extreme(clocks.Clocks, false);
    from = to;
    CheckStop(host);
  }
  if (!first) {
    // A program stream without video has no GOP header either, and says so.
    if (fault.Problem == TClockProblem::None && (transport || videoSeen))
      fault.Problem = videoSeen ? TClockProblem::NoPts : TClockProblem::NoVideoPackets;
    return;
  }

  // From the end back, never before the first PTS.
  std::optional<TPictureClock> last;
  for (TBackWindows windows(size, Window, first->Offset, MaxWindow);
       !last && windows.More() && size - windows.Begin() < reach &&
       fault.Problem == TClockProblem::None;) {
    const auto [from, to] = windows.Next();
    const TVideoClocks clocks = read(from, to);
    if (!clocks.Clocks.empty()) last = Extreme(clocks.Clocks, true);
    CheckStop(host);
  }
  if (fault.Problem != TClockProblem::None) return;
  if (!last) last = first;
  file.Close();

  const std::int64_t run = ClockDistance(first->Pts, last->Pts);
  if (run < 0) {
    fault.Problem = TClockProblem::RunsBack;
    return;
  }
  entry.FirstPts = first->Pts;
  entry.LastPts = first->Pts + static_cast<std::uint64_t>(run);
  entry.FirstPos = first->Offset;
  entry.LastPos = last->Offset;
}

}  // namespace morlint
