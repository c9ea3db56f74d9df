#pragma once
// The proof that two parts are cuts of one stream: their overlap agrees byte
// for byte.

#include <cstdint>
#include <string>

#include "core/Host.h"

namespace morlint {

// True when `count` bytes of file `a` from `aFrom` on equal those of file `b`
// from `bFrom` on. Reads both through buffers and passes events between
// buffers. Input/output errors pass on; a file that ends early differs.
bool SameBytes(const std::string& a, std::uint64_t aFrom, const std::string& b, std::uint64_t bFrom,
               std::uint64_t count, THost& host);

}  // namespace morlint
