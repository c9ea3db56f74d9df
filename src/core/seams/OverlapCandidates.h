#pragma once
// The overlaps of a pair found by their bytes: every way the later part's
// beginning can repeat the earlier part's end, each with what agrees and how
// much of that is video. Which one holds is for the checks of the container
// and the decode to tell.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/host/Host.h"
#include "core/io/FileIO.h"
#include "core/model/Seam.h"

namespace morlint {

// A stretch of the later part whose bytes differ from the earlier part's copy.
struct TDifferingStretch {
  std::uint64_t LaterAt = 0;
  std::uint64_t Bytes = 0;
  friend bool operator==(const TDifferingStretch&, const TDifferingStretch&) = default;
};

struct TOverlapCandidate {
  TSeamCut Cut;                     // the earlier part whole, the later part after the overlap
  std::uint64_t LaterAt = 0;        // where the overlap begins in the later part
  std::uint64_t AgreeingBytes = 0;  // the overlap's bytes that agree
  std::uint64_t VideoBytes = 0;     // of those, bytes of the video elementary stream
  bool OnlyZeroBytes = false;       // every byte of the overlap is 0 (stuffing)
  // Where the two copies differ (in the later part's offsets); empty when the
  // whole overlap agrees.
  std::vector<TDifferingStretch> Differing;

  std::uint64_t Overlap() const { return Cut.LaterBegin - LaterAt; }
  bool Agrees() const { return Differing.empty(); }
  // Enough video bytes agree that no two films share them by chance.
  bool ProvenByBytes() const;
  // Bytes a decoder reads, so that doubling them is never harmless: not
  // padding, null packets or zero stuffing alone.
  bool HoldsVideo() const { return VideoBytes > 0 && !OnlyZeroBytes; }
};

// Every overlap of at most `reach` bytes that agrees whole: the later part
// from `laterFrom` on (its first packet that is no table, or 0) repeats the
// earlier part's end. Longest first. Reads each side's `reach` bytes once and
// the video payload of the longest overlap once. TError passes on.
std::vector<TOverlapCandidate> FindOverlapCandidates(const TOpenFile& earlier,
                                                     const TOpenFile& later,
                                                     std::uint64_t laterFrom, std::uint64_t reach,
                                                     THost& host);

// The candidate for an overlap from `earlierAt` in the earlier part and
// `laterAt` in the later to the earlier part's end, compared whole: its
// differing stretches (at most MaxDiffering, the rest counted in the last)
// and its agreeing video bytes. Reads the overlap of each side once and the
// later one's video payload once. TError passes on.
TOverlapCandidate MeasureOverlap(const TOpenFile& earlier, std::uint64_t earlierAt,
                                 const TOpenFile& later, std::uint64_t laterAt, THost& host);

constexpr std::size_t MaxDiffering = 64;

// Which copy of a differing stretch decodes clean (a decoder tells).
enum class TCleanCopy { Earlier, Later, Neither };

struct TCutAroundDamage {
  std::optional<TSeamCut> Cut;  // none: no cut keeps every clean copy
  TUnprovenReason Reason = TUnprovenReason::None;
};

// The cut in a damaged overlap that takes each differing stretch from its
// clean copy: the earlier part's bytes before the cut, the later part's
// after it. Where a stretch has no clean copy, or the clean copies do not
// lie in that order (a stretch clean only in the later part before one
// clean only in the earlier), there is none. An overlap that agrees is cut
// where Candidate.Cut says.
TCutAroundDamage PlaceCutAroundDamage(
    const TOverlapCandidate& candidate,
    const std::function<TCleanCopy(const TDifferingStretch&)>& cleanCopy);

}  // namespace morlint
