#pragma once
// Bytes read beyond the minimum by the survey and by the seam proof, on real
// rate streams cut into two overlapping parts (as the any-rate tests cut them).

#include <cstdint>
#include <string>
#include <vector>

namespace morlint {

struct TCutReads {
  std::uint64_t Cut = 0;
  std::uint64_t SizeA = 0, SizeB = 0;
  std::uint64_t TailGapA = 0;  // bytes of part A after its last GOP header
  // Survey bytes read beyond the first pass and the 400,000-byte tail window.
  std::uint64_t SurveyExtraA = 0, SurveyExtraB = 0;
  std::uint64_t JoinRead = 0;    // everything the join read
  std::uint64_t SearchRead = 0;  // of that, the seam search alone
  std::uint64_t CopyRead = 0;    // and the copy of the planned ranges alone
  std::uint64_t Compared = 0;    // from "Überlappung geprüft: N Byte stimmen überein."
  bool Completed = false;        // the join completed with a proven seam
  // Bytes the proof read: the join less the search and the copy.
  std::int64_t ProofExtra() const {
    return static_cast<std::int64_t>(JoinRead) - static_cast<std::int64_t>(SearchRead + CopyRead);
  }
};

// Cuts `stream` at each fraction of its size into [0, cut + 3 s) and
// [cut, end) in `folder`, then surveys and joins the two parts.
std::vector<TCutReads> MeasureCuts(const std::string& stream, double seconds,
                                   const std::vector<double>& fractions, const std::string& folder);

}  // namespace morlint
