#pragma once
// The seams of the list as they look before a join, for the window's picture
// and its "Kopieren" button.

#include "core/model/Seam.h"
#include "core/model/Sources.h"

namespace morlint {

// One seam per neighbouring pair in list order. A pair whose time codes
// overlap is taken to overlap at a GOP header (the join tells it exactly); a
// pair that does not is looked at from the files' ends (AdjacentSeam.h); a
// part that cannot be read leaves its seams unknown.
TSeamList PreviewSeams(const TSourceList& sources);

}  // namespace morlint
