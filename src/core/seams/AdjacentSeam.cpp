#include "core/seams/AdjacentSeam.h"

#include "core/mpeg/VideoPayload.h"
#include "core/seams/FollowOn.h"
#include "core/seams/ShortOverlap.h"

namespace morlint {

TAdjacentSeam FindAdjacentSeam(const TSourceEntry& earlier, const TOpenFile& earlierFile,
                               const TOpenFile& laterFile, THost& host) {
  const bool bare = [&] {
    TReadFile file(earlierFile, 64 * 1024);  // the first buffer tells the container
    return DetectContainer(file) == TContainer::Bare;
  }();
  TAdjacentSeam result;
  TShortOverlap overlap = FindShortOverlap(earlierFile, earlier.LastPos, laterFile, host);
  result.Candidates = std::move(overlap.Candidates);
  const auto takeOverlap = [&](TSeamProof proof, TUnprovenReason reason) {
    result.Seam.Kind = TSeamKind::OverlapAfterLastHeader;
    result.Seam.Proof = proof;
    result.Seam.Unproven = reason;
    result.Seam.AgreeingBytes = overlap.Bytes;
    result.Seam.AgreeingVideoBytes = overlap.VideoBytes;
    result.LaterFirst = overlap.Bytes;
    return result;
  };
  if (overlap.Kind == TShortOverlapKind::Found)
    return takeOverlap(TSeamProof::Proven, TUnprovenReason::None);
  CheckStop(host);
  const TFollowOn followOn = CheckFollowOn(earlierFile, laterFile);
  result.PacketsRunOn = followOn.Packets.RunsOn();
  if (overlap.Kind == TShortOverlapKind::Short) {
    if (!followOn.RunsOn())
      return takeOverlap(TSeamProof::Unproven, TUnprovenReason::FewAgreeingBytes);
    if (result.Candidates.front().HoldsVideo())
      return takeOverlap(TSeamProof::Unproven, TUnprovenReason::SeveralCandidates);
  }
  if (followOn.RunsOn()) {
    result.Seam.Kind = TSeamKind::FollowsOn;
    result.Seam.Proof = TSeamProof::Proven;
    result.TimecodesOnly = bare;
    return result;
  }
  result.Seam.Kind = TSeamKind::Gap;
  result.Seam.Cause = followOn.Cause;
  result.Seam.MissingSeconds = followOn.MissingSeconds;
  return result;
}

}  // namespace morlint
