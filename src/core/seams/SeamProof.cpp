#include "core/seams/SeamProof.h"

#include <algorithm>

#include "core/mpeg/Mpeg.h"
#include "core/mpeg/VideoStretch.h"
#include "core/seams/ByteAgreement.h"

namespace morlint {

namespace {

// The steps grow to what a reader's buffer holds.
std::size_t NextStep(std::size_t step) {
  return NextAgreementStep(step, TReadFile::DefaultBufferSize);
}

// Bytes that agree from `aFrom` and `bFrom` on, up to `count`.
std::uint64_t AgreeingAfter(TReadFile& a, std::uint64_t aFrom, TReadFile& b, std::uint64_t bFrom,
                            std::uint64_t count, THost& host) {
  std::uint64_t agreed = 0;
  for (std::size_t step = FirstAgreementStep; agreed < count; step = NextStep(step)) {
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(step, count - agreed));
    const std::size_t got =
        std::min(a.Fetch(aFrom + agreed, wanted), b.Fetch(bFrom + agreed, wanted));
    const std::size_t same = CommonPrefix(a.Data(), b.Data(), got);
    agreed += same;
    CheckStop(host);
    if (same < wanted) break;  // a difference, or a file that ended early
  }
  return agreed;
}

// Bytes that agree backwards from just before `aEnd` and `bEnd`, up to `limit`.
std::uint64_t AgreeingBefore(TReadFile& a, std::uint64_t aEnd, TReadFile& b, std::uint64_t bEnd,
                             std::uint64_t limit, THost& host) {
  std::uint64_t agreed = 0;
  for (std::size_t step = FirstAgreementStep; agreed < limit; step = NextStep(step)) {
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(step, limit - agreed));
    const std::size_t aGot = a.Fetch(aEnd - agreed - wanted, wanted);
    const std::size_t bGot = b.Fetch(bEnd - agreed - wanted, wanted);
    if (aGot < wanted || bGot < wanted) break;  // a file cut meanwhile: no more is known to agree
    const std::size_t same = CommonSuffix(a.Data(), b.Data(), wanted);
    agreed += same;
    CheckStop(host);
    if (same < wanted) break;
  }
  return agreed;
}

}  // namespace

TOverlapProof::TOverlapProof(const TOpenFile& earlier, const TOpenFile& later, THost& host)
    : mLater(later),
      mEarlierAfter(earlier),
      mLaterAfter(later),
      mEarlierBefore(earlier),
      mLaterBefore(later),
      mHost(host) {}

TAgreement TOverlapProof::Measure(std::uint64_t earlierHeader, std::uint64_t laterHeader,
                                  std::uint64_t afterCount) {
  TAgreement agreement;
  const std::uint64_t after =
      AgreeingAfter(mEarlierAfter, earlierHeader + GopHeaderLength, mLaterAfter,
                    laterHeader + GopHeaderLength, afterCount, mHost);
  agreement.AfterAgrees = after == afterCount;
  // Back from the byte before the header, at most to the start of either part.
  const std::uint64_t limit = std::min({earlierHeader, laterHeader, MaxRunBefore});
  const std::uint64_t before =
      AgreeingBefore(mEarlierBefore, earlierHeader, mLaterBefore, laterHeader, limit, mHost);
  agreement.Bytes = after + before;
  if (agreement.AfterAgrees && agreement.Bytes >= MinProvenBytes) {
    // Counted in the later part, whose head the search has read already: the
    // bytes are the same in both.
    const std::uint64_t afterHeader = laterHeader + GopHeaderLength;
    const TVideoStretch video(mLater, laterHeader - before, afterHeader + after);
    agreement.VideoBytes = video.Count(laterHeader - before, laterHeader) +
                           video.Count(afterHeader, afterHeader + after);
  }
  return agreement;
}

}  // namespace morlint
