#include "core/seams/SeamChoice.h"

namespace morlint {

TSeamFinder ChooseSeamFinder(const TSourceEntry& earlier, const TSourceEntry& later) {
  if (OrderedByClock(earlier) && OrderedByClock(later)) return TSeamFinder::Clock;
  if (!HasUsableTimecodes(earlier) || !HasUsableTimecodes(later)) return TSeamFinder::None;
  // To the picture: the later part holds the earlier's last GOP header.
  if (HoldsLastGopHeaderOf(earlier, later)) return TSeamFinder::GopHeaderOverlap;
  return TSeamFinder::FromEnds;
}

}  // namespace morlint
