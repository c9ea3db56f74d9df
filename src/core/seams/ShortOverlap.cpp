#include "core/seams/ShortOverlap.h"

namespace morlint {

TShortOverlap FindShortOverlap(const TOpenFile& earlier, std::uint64_t from, const TOpenFile& later,
                               THost& host) {
  const std::uint64_t earlierSize = earlier.OpenedAs().Size;
  if (from >= earlierSize) return {};
  TShortOverlap result;
  result.Candidates = FindOverlapCandidates(earlier, later, 0, earlierSize - from, host);
  if (result.Candidates.empty()) return result;
  const TOverlapCandidate& longest = result.Candidates.front();
  result.Kind = longest.ProvenByBytes() ? TShortOverlapKind::Found : TShortOverlapKind::Short;
  result.Bytes = longest.Overlap();
  result.VideoBytes = longest.VideoBytes;
  return result;
}

}  // namespace morlint
