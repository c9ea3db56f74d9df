#pragma once
// The source list: one entry per part the user added, in join order, and the
// operations on it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/io/Error.h"
#include "core/io/FileIdentity.h"
#include "core/mpeg/Timecode.h"

namespace morlint {

// Why a part without usable GOP time codes cannot be ordered by its video clock.
enum class TClockProblem {
  None,
  NoVideoTable,     // a transport stream whose PAT and PMT name no video stream
  NoVideoPackets,   // the video PID that the PMT names carries no packets
  NoPts,            // the video's PES headers carry no PTS
  RunsBack,         // the clock steps back, or ends before it begins
  VideoPidChanges,  // a later PMT names another video PID
};

struct TClockFault {
  TClockProblem Problem = TClockProblem::None;
  int Pid = -1;       // the video PID of the part's first PMT
  int LaterPid = -1;  // VideoPidChanges: the one a later PMT names
};

// How far the survey of a part came.
enum class TSurveyStatus {
  Read,        // the part was read; its time codes are what it holds
  EndedEarly,  // the part ends before its first start code is whole: no first time code can be told
  Failed,      // the part could not be opened or read (Failure says why)
};

// One part with what the survey found in it. Positions are byte offsets,
// 64-bit so that files over 4 GiB work.
struct TSourceEntry {
  std::string FileName;  // the path as chosen
  TSurveyStatus Status = TSurveyStatus::Read;
  // Of the first GOP header and the last one; nothing where none was found.
  std::optional<TTimecode> FirstTimecode;
  std::uint64_t FirstPos = 0;  // just after the first GOP header
  std::optional<TTimecode> LastTimecode;
  std::uint64_t LastPos = 0;  // just after the last GOP header
  // Why the survey could not read the file: the file, the reason and, for a read, the offset.
  std::optional<TError> Failure;
  // The file the survey read, as it was then; the join refuses a part that
  // has changed since. Nothing when the file could not be opened.
  std::optional<TFileIdentity> Identity;
  // A part without usable GOP time codes (none, or one for every header) is
  // ordered by its video clock: the lowest PTS of its start and the highest of
  // its end, in 90 kHz ticks, the last unwrapped against the first (so it may
  // pass 2^33). Its positions are then those of the packets. Nothing for other parts.
  std::optional<std::uint64_t> FirstPts = std::nullopt;
  std::optional<std::uint64_t> LastPts = std::nullopt;
  // Why the clock could not order a part that needed it.
  TClockFault ClockFault = {};
};

// The parts in join order (ascending first time code).
using TSourceList = std::vector<TSourceEntry>;

// The list counts with 8 bits: 256 entries at most.
constexpr std::size_t MaxSources = 256;

// Why a part has no usable time codes.
enum class TSurveyProblem {
  None,
  NoGopHeader,  // the file was read and holds fewer than needed
  NoClock,      // no usable time codes, and the clock cannot order it (ClockFault says why)
  Unreadable,   // the file could not be opened or read (the entry's Failure says why)
  Missing,      // there is no such file
};

TSurveyProblem SurveyProblemOf(const TSourceEntry& entry);

// The one rule of usable GOP time codes: a part read whole whose first and last
// GOP headers were found and do not all carry one time code.
bool HasUsableTimecodes(const TSourceEntry& entry);

// True for a part ordered by its video clock rather than by GOP time codes.
bool OrderedByClock(const TSourceEntry& entry);

// True when the list takes no further part.
bool SourceListFull(const TSourceList& sources);

// Carries the entry appended last down to its place by first time code.
// Parts ordered by their clock come after those with time codes, by their
// first PTS (nearer of forward and back on the wrapping clock); parts without
// either stay at the end, in the order added.
void SortSources(TSourceList& sources);

// Why the entries do not form an overlapping chain.
enum class TChainFault {
  None,
  TooFewParts,  // fewer than two
  NoTimecode,   // the part at Index has no usable time codes
  SameStart,    // the parts at Index and Index + 1 begin with the same time code
  NotLater,     // the part after Index ends no later than the part at Index
  MixedClocks,  // the part at Index is ordered by its clock and part 0 is not, or the reverse
};

struct TChainCheck {
  TChainFault Fault = TChainFault::None;
  std::size_t Index = 0;
  explicit operator bool() const { return Fault == TChainFault::None; }
};

// The one chain rule of the time codes. For each neighbouring pair in order:
// not the same start, the later part ends later; before that, every part has
// its time codes, and either all or none are ordered by their clock, whose
// values then stand for the time codes. The first fault found. Whether a pair
// that does not overlap follows on or leaves a gap is the seam's to tell
// (SeamPreview.h).
TChainCheck CheckSources(const TSourceList& sources);

// Removes the entry at `index` (0 .. size-1).
void RemoveSource(TSourceList& sources, std::size_t index);

}  // namespace morlint
