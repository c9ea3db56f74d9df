#include "core/seams/OverlapCandidates.h"

#include <algorithm>

#include "core/mpeg/VideoStretch.h"
#include "core/seams/BorderSearch.h"
#include "core/seams/SeamProof.h"

namespace morlint {

bool TOverlapCandidate::ProvenByBytes() const { return Agrees() && VideoBytes >= MinProvenBytes; }

std::vector<TOverlapCandidate> FindOverlapCandidates(const TOpenFile& earlier,
                                                     const TOpenFile& later,
                                                     std::uint64_t laterFrom, std::uint64_t reach,
                                                     THost& host) {
  const TBorders borders = FindBorders(earlier, later, laterFrom, reach, host);
  if (borders.Lengths.empty()) return {};
  const TVideoStretch video(later, laterFrom, laterFrom + borders.Lengths.front());
  const std::uint64_t earlierSize = earlier.OpenedAs().Size;
  std::vector<TOverlapCandidate> candidates;
  for (const std::uint64_t length : borders.Lengths) {
    TOverlapCandidate& candidate = candidates.emplace_back();
    candidate.Cut = {earlierSize, laterFrom + length};
    candidate.LaterAt = laterFrom;
    candidate.AgreeingBytes = length;
    candidate.VideoBytes = video.Count(laterFrom, laterFrom + length);
    candidate.OnlyZeroBytes = length <= borders.LeadingZeros;
  }
  return candidates;
}

TOverlapCandidate MeasureOverlap(const TOpenFile& earlier, std::uint64_t earlierAt,
                                 const TOpenFile& later, std::uint64_t laterAt, THost& host) {
  const std::uint64_t earlierSize = earlier.OpenedAs().Size;
  const std::uint64_t laterSize = later.OpenedAs().Size;
  TOverlapCandidate candidate;
  candidate.LaterAt = laterAt;
  const std::uint64_t overlap =
      earlierAt < earlierSize
          ? std::min(earlierSize - earlierAt, laterSize - std::min(laterAt, laterSize))
          : 0;
  candidate.Cut = {earlierSize, laterAt + overlap};
  TReadFile a(earlier), b(later);
  const std::size_t chunk = TReadFile::DefaultBufferSize;
  std::vector<std::uint8_t> x(chunk), y(chunk);
  std::vector<TDifferingStretch> differing;
  for (std::uint64_t done = 0; done < overlap;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(chunk, overlap - done));
    const std::size_t got = std::min(a.PeekAt(earlierAt + done, x.data(), want),
                                     b.PeekAt(laterAt + done, y.data(), want));
    for (std::size_t i = 0; i < got; ++i) {
      if (x[i] == y[i]) continue;
      const std::uint64_t at = laterAt + done + i;
      if (!differing.empty() && differing.back().LaterAt + differing.back().Bytes == at)
        ++differing.back().Bytes;
      else if (differing.size() < MaxDiffering)
        differing.push_back({at, 1});
      else  // the rest of the differences, one stretch to the last of them
        differing.back().Bytes = at + 1 - differing.back().LaterAt;
    }
    if (got < want) {  // a file cut meanwhile: what is missing differs
      const std::uint64_t at = laterAt + done + got;
      differing.push_back({at, overlap - done - got});
      break;
    }
    done += want;
    CheckStop(host);
  }
  std::uint64_t differingBytes = 0;
  for (const TDifferingStretch& stretch : differing) differingBytes += stretch.Bytes;
  candidate.AgreeingBytes = overlap - std::min(overlap, differingBytes);
  const TVideoStretch video(later, laterAt, laterAt + overlap);
  std::uint64_t videoDiffering = 0;
  for (const TDifferingStretch& stretch : differing)
    videoDiffering += video.Count(stretch.LaterAt, stretch.LaterAt + stretch.Bytes);
  candidate.VideoBytes = video.Count(laterAt, laterAt + overlap) - videoDiffering;
  candidate.Differing = std::move(differing);
  return candidate;
}

TCutAroundDamage PlaceCutAroundDamage(
    const TOverlapCandidate& candidate,
    const std::function<TCleanCopy(const TDifferingStretch&)>& cleanCopy) {
  if (candidate.Agrees()) return {candidate.Cut, TUnprovenReason::None};
  // The cut lies after the last stretch kept from the earlier copy, before
  // the first kept from the later one: right after the former, so that the
  // most of the overlap comes from the later part.
  std::uint64_t after = candidate.LaterAt;  // later-part offsets
  bool laterKept = false;
  for (const TDifferingStretch& stretch : candidate.Differing) {
    switch (cleanCopy(stretch)) {
      case TCleanCopy::Neither:
        return {std::nullopt, TUnprovenReason::BothCopiesDamaged};
      case TCleanCopy::Earlier:
        if (laterKept) return {std::nullopt, TUnprovenReason::OverlapDisagrees};
        after = stretch.LaterAt + stretch.Bytes;
        break;
      case TCleanCopy::Later:
        laterKept = true;
        break;
    }
  }
  const std::uint64_t earlierAt = candidate.Cut.EarlierEnd - candidate.Overlap();
  return {TSeamCut{earlierAt + (after - candidate.LaterAt), after}, TUnprovenReason::None};
}

}  // namespace morlint
