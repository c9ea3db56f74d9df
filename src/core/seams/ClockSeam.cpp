#include "core/seams/ClockSeam.h"

#include <algorithm>
#include <string>

#include "core/io/Error.h"
#include "core/mpeg/Mpeg.h"
#include "core/mpeg/PesClock.h"
#include "core/seams/FollowOn.h"
#include "core/seams/OverlapCandidates.h"
#include "core/seams/PacketOverlap.h"
#include "core/seams/RecorderCopies.h"

namespace morlint {

namespace {

// The last window of the earlier part that is searched at least.
constexpr std::uint64_t MinWindow = 1024 * 1024;
// A later part whose first picture comes this little after the earlier one's
// last may still share bytes with it (pictures are stored out of order).
constexpr std::int64_t OverlapSlack = ClockRate / 2;

// The bytes the earlier part holds for the clock's overlap, at its mean rate,
// and half as much again.
std::uint64_t FirstWindow(const TSourceEntry& earlier, std::uint64_t size, std::int64_t overlap) {
  const std::int64_t run = ClockDistance(*earlier.FirstPts, *earlier.LastPts);
  if (run <= 0 || overlap <= 0) return MinWindow;
  const double bytes =
      static_cast<double>(size) * static_cast<double>(overlap) / static_cast<double>(run) * 1.5;
  return std::max<std::uint64_t>(MinWindow, static_cast<std::uint64_t>(bytes));
}

}  // namespace

TClockSeam FindClockSeam(const TSourceEntry& earlier, const TOpenFile& earlierFile,
                         const TSourceEntry& later, const TOpenFile& laterFile, THost& host) {
  TClockSeam result;
  TSeam& seam = result.Seam;
  const TFollowOn followOn = CheckFollowOn(earlierFile, laterFile, TFollowOnRules::PacketsAndClock);
  result.PacketsRunOn = followOn.Packets.RunsOn();
  if (followOn.RunsOn()) {
    // Packets that repeat the earlier part's last ones run on as duplicates;
    // where they are video, they are an overlap, cut out rather than doubled.
    const std::vector<TOverlapCandidate> doubled =
        FindOverlapCandidates(earlierFile, laterFile, 0, FollowOnWindow, host);
    if (!doubled.empty() && doubled.front().HoldsVideo()) {
      seam.Kind = TSeamKind::OverlapAfterLastHeader;
      seam.Proof = TSeamProof::Unproven;
      seam.Unproven = TUnprovenReason::SeveralCandidates;
      seam.AgreeingBytes = doubled.front().AgreeingBytes;
      seam.AgreeingVideoBytes = doubled.front().VideoBytes;
      result.LaterFirst = doubled.front().Cut.LaterBegin;
      result.Candidates = doubled;
      return result;
    }
    seam.Kind = TSeamKind::FollowsOn;
    seam.Proof = TSeamProof::Proven;
    return result;
  }
  CheckStop(host);
  const std::uint64_t size = earlierFile.OpenedAs().Size;
  const std::int64_t overlap = ClockDistance(*later.FirstPts, *earlier.LastPts);
  const bool clocksOverlap = overlap >= -OverlapSlack;
  const std::uint64_t firstWindow = FirstWindow(earlier, size, overlap);
  const std::uint64_t reach = clocksOverlap ? size : MinWindow;
  const TSharedStreams shared = ReadSharedStreams(earlierFile, laterFile);
  // Bytes under PIDs of another recorder's own cannot agree: not looked for.
  const TPacketOverlap found =
      shared.OwnPids() ? TPacketOverlap{}
                       : FindPacketOverlap(earlierFile, laterFile, firstWindow, reach, host);
  if (found.Kind != TPacketOverlapKind::Found) {
    // Another recorder's copy of the broadcast holds the same packets under
    // PIDs, tables and counters of its own.
    const TRecorderOverlap copy =
        FindRecorderOverlap(shared, earlierFile, laterFile, firstWindow, reach, host);
    if (copy.Found) {
      seam.Kind = TSeamKind::OverlapAfterLastHeader;
      seam.Proof = TSeamProof::Proven;
      seam.AgreeingPackets = copy.Packets;
      result.LaterFirst = copy.LaterFirst;
      result.EarlierLast = copy.EarlierEnd - 1;
      result.LaterTables = copy.LaterTables;
      result.FromOwnTables = copy.FromOwnTables;
      return result;
    }
  }
  if (found.Kind != TPacketOverlapKind::None) result.Candidates = {found.Candidate};
  if (found.Kind == TPacketOverlapKind::Found || found.Kind == TPacketOverlapKind::Short) {
    // Too few video bytes to prove it, an overlap that agrees is still one.
    seam.Kind = TSeamKind::OverlapAfterLastHeader;
    seam.Proof =
        found.Kind == TPacketOverlapKind::Found ? TSeamProof::Proven : TSeamProof::Unproven;
    if (found.Kind == TPacketOverlapKind::Short) seam.Unproven = TUnprovenReason::FewAgreeingBytes;
    seam.AgreeingBytes = found.Bytes;
    seam.AgreeingVideoBytes = found.VideoBytes;
    result.LaterFirst = found.LaterAt + found.Bytes;
    return result;
  }
  if (found.Kind == TPacketOverlapKind::Partial) {
    // Cut where both hold the same bytes; that the rest differs is warned of.
    seam.Kind = TSeamKind::OverlapAfterLastHeader;
    seam.Proof = TSeamProof::Unproven;
    seam.Unproven = TUnprovenReason::OverlapDisagrees;
    seam.AgreeingBytes = found.Bytes;
    seam.AgreeingVideoBytes = found.VideoBytes;
    result.LaterFirst = found.LaterAt;
    result.EarlierLast = found.EarlierAt - 1;
    return result;
  }
  // Packets that run on with no clock to compare near the cut (a PCR only
  // every half MB): the decode across tells whether they follow on.
  if (clocksOverlap && found.Kind == TPacketOverlapKind::None && !followOn.Packets.RunsOn())
    return result;  // Unknown
  seam.Kind = TSeamKind::Gap;
  seam.Cause = followOn.Cause;
  seam.MissingSeconds = followOn.MissingSeconds;
  return result;
}

TSeam PreviewClockSeam(const TSourceEntry& earlier, const TSourceEntry& later) {
  TSeam seam;
  if (ClockDistance(*later.FirstPts, *earlier.LastPts) >= -OverlapSlack) {
    seam.Kind = TSeamKind::OverlapAfterLastHeader;
    return seam;
  }
  try {
    const TOpenFile earlierFile(earlier.FileName), laterFile(later.FileName);
    const TFollowOn followOn =
        CheckFollowOn(earlierFile, laterFile, TFollowOnRules::PacketsAndClock);
    seam.Kind = followOn.RunsOn() ? TSeamKind::FollowsOn : TSeamKind::Gap;
    seam.Cause = followOn.Cause;
    seam.MissingSeconds = followOn.MissingSeconds;
  } catch (const TError&) {
    // Unknown: the join reads the parts again and says what fails.
  }
  return seam;
}

}  // namespace morlint
