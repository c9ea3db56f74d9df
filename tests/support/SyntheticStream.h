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

// A sparse file of `size` bytes (zeros) with the headers and, after each, a
// little filler written at their offsets.
void WriteSparseGopFile(const std::string& path, std::uint64_t size,
                        const std::vector<TGopHeader>& gops);

}  // namespace morlint
