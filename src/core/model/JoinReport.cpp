#include "core/model/JoinReport.h"

#include <algorithm>

namespace morlint {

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
