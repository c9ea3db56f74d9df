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

// Sorts the list by where each part begins: parts with usable time codes
// first, then those ordered by their clock, then those with neither, in the
// order added; equal starts keep that order too. A recording is taken to be
// shorter than a day (than the clock's wrap): its time codes count on from
// the end of the longest stretch of the day that no part covers, so that
// parts after midnight come after those before it.
void SortSources(TSourceList& sources);

// Where a part lies on the recording, from the first of its time codes (or
// clock values) to the last, counted on from the list's start round midnight
// (or the clock's wrap), and the bytes it holds before the first and after the
// last. Of two parts with the same first time code the one with more bytes
// before it begins earlier; of two with the same last, the one with more bytes
// after it ends later: those bytes are the same stretch of the recording.
struct TPartSpan {
  std::int64_t First = 0;
  std::int64_t Last = 0;
  std::uint64_t BytesBefore = 0;
  std::uint64_t BytesAfter = 0;
};

// True when the later part's first GOP time code is not after the earlier
// part's last one (round midnight): the later part holds that header.
bool HoldsLastGopHeaderOf(const TSourceEntry& earlier, const TSourceEntry& later);

// Why the entries do not form an overlapping chain.
enum class TChainFault {
  None,
  TooFewParts,  // fewer than two
  NoTimecode,   // the part at Index has no usable time codes
  SameStart,    // the parts at Index and Index + 1 begin at the same time code and byte
  NotLater,     // the part after Index ends no later than the part at Index, in time and bytes
  MixedClocks,  // the part at Index is ordered by its clock and part 0 is not, or the reverse
};

struct TChainCheck {
  TChainFault Fault = TChainFault::None;
  std::size_t Index = 0;
  explicit operator bool() const { return Fault == TChainFault::None; }
};

// The one chain rule of the time codes. For each neighbouring pair in order
// (TPartSpan): not the same start, the later part ends later; before that,
// every part has its time codes, and either all or none are ordered by their
// clock, whose values then stand for the time codes. The first fault found. Whether a pair
// that does not overlap follows on or leaves a gap is the seam's to tell
// (SeamPreview.h).
TChainCheck CheckSources(const TSourceList& sources);

// Removes the entry at `index` (0 .. size-1).
void RemoveSource(TSourceList& sources, std::size_t index);

}  // namespace morlint
