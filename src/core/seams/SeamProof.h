#pragma once
// The proof that two parts are cuts of one stream: around the seam header
// their bytes agree, after it to the end of the earlier part and for a run
// before it.

#include <cstdint>

#include "core/host/Host.h"
#include "core/io/FileIO.h"

namespace morlint {

// Fewer agreeing bytes prove nothing: the picture header and its extension
// after a GOP header look alike in any two films.
constexpr std::uint64_t MinProvenBytes = 2048;
// How far back the run before the header is followed.
constexpr std::uint64_t MaxRunBefore = std::uint64_t{1} << 20;

struct TAgreement {
  // The bytes after the header that agree up to the first difference, and the
  // run before the header (the header's own bytes do not count).
  std::uint64_t Bytes = 0;
  // Of those, bytes of the video elementary stream (counted where Bytes
  // could prove): identical audio and pack headers before the GOP header
  // are alike in two films that share their sound.
  std::uint64_t VideoBytes = 0;
  bool AfterAgrees = false;  // every byte after the header that was to be compared agrees

  bool Proven() const { return AfterAgrees && VideoBytes >= MinProvenBytes; }
};

// Measures candidates of one seam, one after another. Each side is read
// through buffers of its own in steps that start small and grow, so that a
// candidate that differs early costs a few kilobytes, and the earlier part's
// bytes, the same for every candidate, are read once. Passes events between
// steps; input/output errors pass on.
class TOverlapProof {
 public:
  // Both files must outlive the proof.
  TOverlapProof(const TOpenFile& earlier, const TOpenFile& later, THost& host);

  // `earlierHeader` and `laterHeader`: offsets of the first byte of the seam
  // header in each part; `afterCount`: the bytes after the header to compare.
  // A file that ends early differs there.
  TAgreement Measure(std::uint64_t earlierHeader, std::uint64_t laterHeader,
                     std::uint64_t afterCount);

 private:
  const TOpenFile& mLater;
  TReadFile mEarlierAfter, mLaterAfter;
  TReadFile mEarlierBefore, mLaterBefore;
  THost& mHost;
};

}  // namespace morlint
