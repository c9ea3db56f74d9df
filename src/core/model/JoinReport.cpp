#include "core/model/JoinReport.h"

#include <algorithm>

namespace morlint {

std::uint64_t EarlierLastCopied(const TSeamFinding& finding, const TSourceEntry& earlier,
                                std::uint64_t earlierSize) {
  if (finding.EarlierLast) return *finding.EarlierLast;
  if (finding.Seam.Kind == TSeamKind::OverlapAtGopHeader) return earlier.LastPos;
  return earlierSize - 1;
}

TSeamList TJoinReport::SeamList(std::size_t partCount) const {
  TSeamList seams(partCount > 0 ? partCount - 1 : 0);
  for (std::size_t i = 0; i < Seams.size() && i < seams.size(); ++i) seams[i] = Seams[i].Seam;
  return seams;
}

bool TJoinReport::AllProven() const {
  return std::all_of(Seams.begin(), Seams.end(), [](const TSeamFinding& finding) {
    return finding.Seam.Proof == TSeamProof::Proven;
  });
}

}  // namespace morlint
