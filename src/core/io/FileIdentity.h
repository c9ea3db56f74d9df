#pragma once
// Which file a descriptor reads and how it looked: enough to tell that a part
// was replaced, cut, grown or rewritten since it was surveyed.

#include <cstdint>

namespace morlint {

struct TFileIdentity {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::uint64_t Size = 0;
  std::int64_t ModifiedSeconds = 0;
  std::int64_t ModifiedNanoseconds = 0;

  bool operator==(const TFileIdentity&) const = default;
};

}  // namespace morlint
