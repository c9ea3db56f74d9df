/*
 * Predicts one seam per neighbouring pair from time codes alone, without reading the files.
 */
#include "core/SeamPreview.h"

#include "core/TimecodeText.h"

namespace morlint {

TSeamList PreviewSeams(const TSourceList& sources) {
  TSeamList seams;
  for (std::size_t i = 0; i + 1 < sources.size(); ++i) {
    TSeam seam;
    const auto last = TimecodeOrder(sources[i].LastTimecode);
    const auto first = TimecodeOrder(sources[i + 1].FirstTimecode);
    // Last 00:10:00.00 and next first 00:09:59.00 give an overlap, as do equal codes. A code that
    // TimecodeOrder cannot order leaves the default kind.
    if (last && first) seam.Kind = *first <= *last ? TSeamKind::OverlapAtGopHeader : TSeamKind::Gap;
    seams.push_back(seam);
  }
  return seams;
}

}  // namespace morlint
