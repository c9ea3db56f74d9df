#pragma once
// Synthetic MPEG-2 program streams for the benchmarks: packs with a pack header
// and a video PES header each, pictures of about 11.5 KB with a picture start
// code and 36 slices (a start code every few hundred bytes, as in real video),
// and a sequence and GOP header at a chosen spacing. The payload is random but
// holds no accidental 00 00 01, so every start code is one the writer placed.

#include <cstddef>
#include <cstdint>
#include <string>

namespace morlint {

struct TProgramStreamOptions {
  std::uint64_t Size = 0;             // bytes in all; the last pack may be cut short
  std::size_t PackSize = 2048;        // bytes per pack, headers included
  std::uint64_t GopSpacing = 172000;  // a GOP header opens the first picture after this many bytes
  // > 0: GOP headers only in the last this many bytes (sequence headers stay).
  std::uint64_t GopsOnlyInLast = 0;
};

struct TProgramStreamFacts {
  std::uint64_t GopHeaders = 0;
  std::string LastTimecode;  // of the last GOP header written; empty when none
};

// Writes the stream to `path`.
TProgramStreamFacts WriteProgramStream(const TProgramStreamOptions& options,
                                       const std::string& path);

// Writes one stream as two overlapping parts: `a` holds [0, aEnd) and `b`
// holds [bBegin, Size), as two discs cut from one film.
TProgramStreamFacts WriteOverlappingParts(const TProgramStreamOptions& options,
                                          const std::string& a, std::uint64_t aEnd,
                                          const std::string& b, std::uint64_t bBegin);

}  // namespace morlint
