#include "core/seams/GopSeam.h"

#include <algorithm>

#include "core/mpeg/Mpeg.h"
#include "core/scan/GopScanner.h"
#include "core/seams/SeamProof.h"

namespace morlint {

namespace {

// Bytes after the seam header that both parts hold: the dropped end of the
// earlier part against the later part from the same header on.
std::uint64_t OverlapAfter(const TSourceEntry& earlier, std::uint64_t earlierSize,
                           std::uint64_t found, std::uint64_t laterSize) {
  const std::uint64_t dropped = earlierSize > earlier.LastPos ? earlierSize - earlier.LastPos : 0;
  const std::uint64_t held = laterSize > found - 1 ? laterSize - (found - 1) : 0;
  return std::min(dropped, held);
}

}  // namespace

TSeamFinding FindGopSeam(const TSourceEntry& earlier, const TOpenFile& earlierFile,
                         const TOpenFile& laterFile, THost& host) {
  TSeamFinding finding;
  finding.Finder = TSeamFinder::GopHeaderOverlap;
  finding.Seam.Kind = TSeamKind::OverlapAtGopHeader;
  TGopSearch& record = finding.Search;
  record.Wanted = *earlier.LastTimecode;
  TTimecodeSearch search(laterFile, record.Wanted, host);
  const std::uint64_t earlierSize = earlierFile.OpenedAs().Size;
  const std::uint64_t laterSize = laterFile.OpenedAs().Size;
  TOverlapProof proof(earlierFile, laterFile, host);

  std::uint64_t first = 0;   // the first candidate: taken when none agrees
  std::uint64_t agreed = 0;  // by the seam, or the most by any candidate
  std::uint64_t agreedVideo = 0;
  bool firstAgreesWhole = false;  // every byte the first candidate shares agrees
  bool proven = false;
  // The time codes met on the way to a candidate that is not kept, which the
  // next step takes (they are among the first ones the search logs).
  std::vector<TTimecode> carried;
  for (;;) {
    const std::uint64_t found = search.Next();
    std::vector<TTimecode> met = search.TakeMet();
    met.insert(met.begin(), carried.begin(), carried.end());
    carried.clear();
    record.Steps.push_back({std::move(met), found, false});
    if (found == 0) break;
    if (first == 0) first = found;
    const TAgreement agreement =
        proof.Measure(earlier.LastPos - GopHeaderLength, found - 1 - GopHeaderLength,
                      OverlapAfter(earlier, earlierSize, found, laterSize));
    if (found == first) firstAgreesWhole = agreement.AfterAgrees;
    agreed = std::max(agreed, agreement.Bytes);
    agreedVideo = std::max(agreedVideo, agreement.VideoBytes);
    if (agreement.Proven()) {
      record.Steps.back().Agreed = true;
      finding.LaterFirst = found;
      agreed = agreement.Bytes;
      agreedVideo = agreement.VideoBytes;
      proven = true;
      break;
    }
    if (record.Steps.size() > MaxKeptCandidates) {
      carried = std::move(record.Steps.back().Met);
      if (!carried.empty()) carried.pop_back();  // the candidate's own
      record.Steps.pop_back();
      ++record.CandidatesPassedOver;
    }
  }
  search.Close();
  record.PassedOver = search.PassedOver();
  if (first == 0) {
    finding.Found = false;
    return finding;
  }
  if (!proven) finding.LaterFirst = first;
  finding.Seam.Proof = proven ? TSeamProof::Proven : TSeamProof::Unproven;
  finding.Seam.AgreeingBytes = agreed;
  finding.Seam.AgreeingVideoBytes = agreedVideo;
  if (!proven)
    finding.Seam.Unproven =
        firstAgreesWhole ? TUnprovenReason::FewAgreeingBytes : TUnprovenReason::OverlapDisagrees;
  // The byte after the seam header normally comes from the earlier part. When
  // that part ends right after its last header it has no such byte, so the
  // later part gives it: start one byte earlier.
  if (earlier.LastPos >= earlierSize) --finding.LaterFirst;
  return finding;
}

}  // namespace morlint
