#include "gui/SeamCache.h"

#include <algorithm>

#include "core/seams/SeamPreview.h"

namespace morlint {

namespace {

// Enough for two full lists; the oldest go first.
constexpr std::size_t MaxPairs = 2 * MaxSources;

bool SameClockFault(const TClockFault& a, const TClockFault& b) {
  return a.Problem == b.Problem && a.Pid == b.Pid && a.LaterPid == b.LaterPid;
}

// The survey's findings and the file as it was then: the identity tells a
// rewritten part from the one read before.
bool SameSurvey(const TSourceEntry& a, const TSourceEntry& b) {
  return a.Identity && b.Identity && *a.Identity == *b.Identity && a.FileName == b.FileName &&
         a.FirstTimecode == b.FirstTimecode && a.FirstPos == b.FirstPos &&
         a.LastTimecode == b.LastTimecode && a.LastPos == b.LastPos && a.Status == b.Status &&
         a.FirstPts == b.FirstPts && a.LastPts == b.LastPts &&
         SameClockFault(a.ClockFault, b.ClockFault);
}

}  // namespace

bool AllKnown(const TKnownSeams& known) {
  return std::all_of(known.begin(), known.end(), [](const auto& seam) { return seam.has_value(); });
}

const TSeamCache::TPair* TSeamCache::Find(const TSourceEntry& earlier,
                                          const TSourceEntry& later) const {
  for (const TPair& pair : mPairs)
    if (SameSurvey(pair.Earlier, earlier) && SameSurvey(pair.Later, later)) return &pair;
  return nullptr;
}

TKnownSeams TSeamCache::Known(const TSourceList& sources) const {
  TKnownSeams known;
  for (std::size_t i = 0; i + 1 < sources.size(); ++i) {
    const TPair* pair = Find(sources[i], sources[i + 1]);
    known.push_back(pair ? std::optional(pair->Seam) : std::nullopt);
  }
  return known;
}

void TSeamCache::Store(const TSourceList& sources, const TSeamList& seams) {
  for (std::size_t i = 0; i + 1 < sources.size() && i < seams.size(); ++i) {
    if (!sources[i].Identity || !sources[i + 1].Identity || Find(sources[i], sources[i + 1]))
      continue;
    mPairs.push_back({sources[i], sources[i + 1], seams[i]});
  }
  if (mPairs.size() > MaxPairs)
    mPairs.erase(mPairs.begin(),
                 mPairs.begin() + static_cast<std::ptrdiff_t>(mPairs.size() - MaxPairs));
}

TSeamList CompleteSeams(const TSourceList& sources, const TKnownSeams& known) {
  TSeamList seams;
  for (std::size_t i = 0; i + 1 < sources.size(); ++i)
    seams.push_back(i < known.size() && known[i]
                        ? *known[i]
                        : PreviewSeams({sources[i], sources[i + 1]}).at(0));
  return seams;
}

}  // namespace morlint
