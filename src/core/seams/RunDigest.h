#pragma once
// A keyed digest of a run of bytes, so that a copy read once can be compared
// with another read later without holding either: the bytes of the earlier
// part that a search read are not read again to prove an overlap.

#include <cstddef>
#include <cstdint>

namespace morlint {

struct TRunDigest {
  std::uint64_t First = 0, Second = 0;
  friend bool operator==(const TRunDigest&, const TRunDigest&) = default;
};

// Each 1 KiB of the run is folded by two NH hashes (as UMAC folds), whose
// keys are drawn for each process, and the folds by a polynomial hash modulo
// 2^61 - 1: two runs of the same length that differ get the same digest with
// a chance below 2^-50 for a run of a megabyte, far below a disk's error rate,
// whatever their bytes. It costs about as much as reading the run again from
// the page cache would, without the read.
TRunDigest DigestOf(const std::uint8_t* data, std::size_t size);

}  // namespace morlint
