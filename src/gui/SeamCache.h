#pragma once
// The seams the preview has read, by the two parts they join, so that a list
// that changes reads only the pairs it has not had before.

#include <cstddef>
#include <optional>
#include <vector>

#include "core/model/Seam.h"
#include "core/model/Sources.h"

namespace morlint {

// The seam of each neighbouring pair where it is known; nothing where it is still to be read.
using TKnownSeams = std::vector<std::optional<TSeam>>;

bool AllKnown(const TKnownSeams& known);

class TSeamCache {
 public:
  TKnownSeams Known(const TSourceList& sources) const;
  // Remembers the seams of `sources`' pairs. A pair with a part that could not
  // be opened is left out: it may open the next time.
  void Store(const TSourceList& sources, const TSeamList& seams);

 private:
  struct TPair {
    TSourceEntry Earlier;
    TSourceEntry Later;
    TSeam Seam;
  };
  const TPair* Find(const TSourceEntry& earlier, const TSourceEntry& later) const;

  std::vector<TPair> mPairs;  // the oldest first
};

// The seams of `sources`, reading those that are not known (SeamPreview.h):
// blocks while a part's read does.
TSeamList CompleteSeams(const TSourceList& sources, const TKnownSeams& known);

}  // namespace morlint
