#include "core/seams/SeamPreview.h"

#include "core/host/QuietHost.h"
#include "core/io/Error.h"
#include "core/seams/AdjacentSeam.h"
#include "core/seams/ClockSeam.h"
#include "core/seams/SeamChoice.h"

namespace morlint {

TSeamList PreviewSeams(const TSourceList& sources) {
  TSeamList seams;
  TQuietHost host;  // the preview reads two ends a pair; nothing to log or stop
  for (std::size_t i = 0; i + 1 < sources.size(); ++i) {
    TSeam seam;
    const TSeamFinder finder = ChooseSeamFinder(sources[i], sources[i + 1]);
    if (finder == TSeamFinder::Clock) {
      seam = PreviewClockSeam(sources[i], sources[i + 1]);
    } else if (finder == TSeamFinder::GopHeaderOverlap) {
      seam.Kind = TSeamKind::OverlapAtGopHeader;
    } else if (finder == TSeamFinder::FromEnds) {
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
