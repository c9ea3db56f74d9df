#pragma once
// What a join found and did, as values: the story the log tells, the seams the
// window draws and the outcome the tool's exit status is chosen by. Made by
// the join (Join.h), worded at the edge (JoinNarrator.h).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/io/Error.h"
#include "core/model/JoinPlan.h"
#include "core/model/Seam.h"
#include "core/model/Sources.h"
#include "core/model/TargetFault.h"
#include "core/mpeg/Timecode.h"

namespace morlint {

// The search for the GOP header that both parts of an overlap hold: each
// candidate with the time codes met on the way to it.
struct TSearchStep {
  std::vector<TTimecode> Met;   // in order; the last is the candidate's own
  std::uint64_t Candidate = 0;  // GOP position + 1; 0 when the search ended before one
  bool Agreed = false;          // the overlap around it agrees (or it was taken unproven)
};

// A part of nothing but GOP headers with the wanted time code holds millions
// of candidates: the first MaxKeptCandidates that do not agree are kept, and
// the seam's own one.
constexpr std::size_t MaxKeptCandidates = 100;

struct TGopSearch {
  TTimecode Wanted;                // the earlier part's last time code
  std::vector<TSearchStep> Steps;  // in the order the candidates were met
  std::uint64_t PassedOver = 0;    // time codes met beyond those kept in Steps
  // Candidates that did not agree, beyond those kept; they lay between
  // Steps[MaxKeptCandidates - 1] and the step after it.
  std::uint64_t CandidatesPassedOver = 0;
};

// Another overlap the bytes alone allow: the earlier part copied whole, the
// later from LaterFirst on.
struct TOverlapChoice {
  std::uint64_t LaterFirst = 0;
  std::uint64_t AgreeingBytes = 0;
  std::uint64_t VideoBytes = 0;  // of those, video bytes
};

// One seam as the join found it.
struct TSeamFinding {
  TSeamFinder Finder = TSeamFinder::None;
  TSeam Seam;
  std::uint64_t LaterFirst = 0;  // where the later part is copied from
  // The earlier part's last byte copied, where that is not its end or its last GOP header.
  std::optional<std::uint64_t> EarlierLast;
  // Byte ranges (first, last) of the later part copied before LaterFirst (a recorder's tables).
  std::vector<std::pair<std::uint64_t, std::uint64_t>> LaterTables;
  TGopSearch Search;           // GopHeaderOverlap
  bool Found = true;           // GopHeaderOverlap: the later part holds the wanted time code
  bool TooShort = false;       // a gap whose parts share a run too short to prove
  bool TimecodesOnly = false;  // FromEnds in a bare stream: only its time codes tell
  bool FromOwnTables = false;  // Clock: the later part joins from its own PAT and PMT
  // The follow-on check's container rules ran on across the parts' ends.
  bool PacketsRunOn = false;
  // Other overlaps that agree whole, longest first, for the decode to choose
  // from: shorter ones where the earlier part's end repeats itself (as
  // stuffing does), and for parts that follow on, every one the bytes allow.
  std::vector<TOverlapChoice> OtherOverlaps;
};

// The earlier part's last byte copied before `finding`'s seam: at a GOP
// header the part ends at that header; before any other seam it is copied
// whole.
std::uint64_t EarlierLastCopied(const TSeamFinding& finding, const TSourceEntry& earlier,
                                std::uint64_t earlierSize);

enum class TJoinStage {
  Refused,  // before anything was read: the chain or the target
  Opening,  // the parts are opened and checked against their surveys
  Seams,    // the parts were opened and their seams looked for
  Planned,  // every seam was found and the plan made
  Copied,   // the copy was tried (CopyOutcome says how it ended)
};

struct TJoinReport {
  TJoinStage Stage = TJoinStage::Refused;
  TJoinOutcome Outcome = TJoinOutcome::Completed;
  TChainCheck Chain;                              // NotAChain
  TTargetFault TargetFault = TTargetFault::None;  // TargetRefused
  std::optional<std::size_t> ChangedPart;         // PartChanged
  // One per seam looked at, in order; the last one stopped the join when it failed.
  std::vector<TSeamFinding> Seams;
  TJoinPlan Plan;
  std::uint64_t ExpectedBytes = 0;    // the plan's ranges counted as the log counts them
  std::optional<TError> CopyFailure;  // why the copy failed
  std::uint64_t WrittenKB = 0;        // the target's size after a completed copy

  // The seams as far as they are known, for the window's picture.
  TSeamList SeamList(std::size_t partCount) const;
  bool AllProven() const;
};

}  // namespace morlint
