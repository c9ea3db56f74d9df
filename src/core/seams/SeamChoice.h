#pragma once
// Which way of finding a seam fits a pair of neighbouring parts: the one rule
// that the join and the preview share.

#include "core/model/Seam.h"
#include "core/model/Sources.h"

namespace morlint {

TSeamFinder ChooseSeamFinder(const TSourceEntry& earlier, const TSourceEntry& later);

}  // namespace morlint
