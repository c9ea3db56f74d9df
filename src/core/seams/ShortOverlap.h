#pragma once
// An overlap shorter than a GOP: the later part begins inside the earlier
// part's bytes after its last GOP header.

#include <cstdint>
#include <vector>

#include "core/host/Host.h"
#include "core/io/FileIO.h"

namespace morlint {

enum class TShortOverlapKind {
  None,      // the later part does not begin in the earlier one's tail
  Found,     // it does, and the whole overlap agrees
  TooShort,  // the parts share fewer bytes than a proof needs
};

struct TShortOverlap {
  TShortOverlapKind Kind = TShortOverlapKind::None;
  std::uint64_t Bytes = 0;  // the overlap: the later part is copied from this offset on
};

// The later part's first MinProvenBytes are looked for in the earlier part
// from `from` (just after its last GOP header) on; the earliest place from
// which the later part holds the rest of the earlier one byte for byte wins.
// Without one, a shorter run of the later part's first bytes that ends the
// earlier part is TooShort. Each earlier byte is read once for the search;
// events pass between buffers; TError passes on.
TShortOverlap FindShortOverlap(const TOpenFile& earlier, std::uint64_t from, const TOpenFile& later,
                               THost& host);

// Shorter shared runs are taken for chance.
constexpr std::uint64_t MinSharedRun = 16;

// The longest run, shorter than a proof and of at least MinSharedRun bytes,
// with which `earlier` (of `earlierSize` bytes) ends and `key` begins; 0 when
// there is none. TError passes on.
std::uint64_t SharedRunAtEnd(const TReadFile& earlier, std::uint64_t earlierSize,
                             const std::vector<std::uint8_t>& key);

}  // namespace morlint
