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
  const auto overlap = [&] {
    const TShortOverlap found = FindShortOverlap(earlierFile, earlier.LastPos, laterFile, host);
    if (found.Kind == TShortOverlapKind::Found) {
      result.Seam.Kind = TSeamKind::OverlapAfterLastHeader;
      result.Seam.AgreeingBytes = found.Bytes;
      result.LaterFirst = found.Bytes;
    }
    return found.Kind;
  };
  TShortOverlapKind shared = TShortOverlapKind::None;
  if (bare && (shared = overlap()) == TShortOverlapKind::Found) return result;
  CheckStop(host);
  const TFollowOn followOn = CheckFollowOn(earlierFile, laterFile);
  if (followOn.RunsOn()) {
    result.Seam.Kind = TSeamKind::FollowsOn;
    result.TimecodesOnly = bare;
    return result;
  }
  if (!bare && (shared = overlap()) == TShortOverlapKind::Found) return result;
  result.Seam.Kind = TSeamKind::Gap;
  result.Seam.Cause = followOn.Cause;
  result.Seam.MissingSeconds = followOn.MissingSeconds;
  result.TooShort = shared == TShortOverlapKind::TooShort;
  return result;
}

}  // namespace morlint
