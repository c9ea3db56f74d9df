#include "core/seams/SeamPreview.h"

#include "core/host/QuietHost.h"
#include "core/io/Error.h"
#include "core/mpeg/TimecodeText.h"
#include "core/seams/AdjacentSeam.h"
#include "core/seams/ClockSeam.h"

namespace morlint {

TSeamList PreviewSeams(const TSourceList& sources) {
  TSeamList seams;
  TQuietHost host;  // the preview reads two ends a pair; nothing to log or stop
  for (std::size_t i = 0; i + 1 < sources.size(); ++i) {
    TSeam seam;
    const auto last = TimecodeOrder(sources[i].LastTimecode);
    const auto first = TimecodeOrder(sources[i + 1].FirstTimecode);
    if (OrderedByClock(sources[i]) && OrderedByClock(sources[i + 1])) {
      seam = PreviewClockSeam(sources[i], sources[i + 1]);
    } else if (last && first && *first <= *last) {
      seam.Kind = TSeamKind::OverlapAtGopHeader;
    } else if (last && first) {
      try {
        const TOpenFile earlier(sources[i].FileName);
        const TOpenFile later(sources[i + 1].FileName);
        seam = FindAdjacentSeam(sources[i], earlier, later, host).Seam;
      } catch (const TError&) {
        // Unknown: the join reads the parts again and says what fails.
      }
    }
    seams.push_back(seam);
  }
  return seams;
}

}  // namespace morlint
