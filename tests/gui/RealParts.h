#pragma once
// Overlapping parts cut out of one real stream, as from discs whose ends overlap.

#include <string>
#include <vector>

namespace morlint {

// Cuts `count` parts out of `source` into `folder`: each part after the first
// begins two GOPs before the end of the one before it. Joined, they give the
// source again byte for byte.
std::vector<std::string> CutOverlappingParts(const std::string& source, const std::string& folder,
                                             int count);

}  // namespace morlint
