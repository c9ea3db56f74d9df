#pragma once
// Byte streams with GOP headers at chosen offsets, for tests that need exact
// positions. The filler between the headers holds no zero byte, so it never
// forms a start code.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/GopHeader.h"

namespace morlint {

// The eight bytes 00 00 01 B8 and the time-code fields (closed GOP, marker set).
std::array<std::uint8_t, 8> GopHeaderBytes(const std::string& timecode);

// `size` bytes of filler that depends on `seed`, with the headers laid over it.
std::vector<std::uint8_t> MakeGopStream(std::size_t size, const std::vector<TGopHeader>& gops,
                                        unsigned seed = 0);

// Makes the bytes of `a` from `aFrom` to its end those of `b` from `bFrom` on
// (as far as `b` reaches), as they are in two cuts of one stream: the end of
// `a` after its last header then agrees with `b` after its seam header.
void MatchOverlap(std::vector<std::uint8_t>& a, std::uint64_t aFrom,
                  const std::vector<std::uint8_t>& b, std::uint64_t bFrom);

// `count` GOP headers with `timecode` back to back, then one with `last` and
// 4 KiB of filler: a later part in which every header is a candidate for the
// seam of a part that ends with `timecode`, and none agrees.
std::vector<std::uint8_t> MakeHeadersOnlyPart(std::size_t count, const std::string& timecode,
                                              const std::string& last);

// A sparse file of `size` bytes (zeros) with the headers and, after each, a
// little filler written at their offsets.
void WriteSparseGopFile(const std::string& path, std::uint64_t size,
                        const std::vector<TGopHeader>& gops);

}  // namespace morlint
