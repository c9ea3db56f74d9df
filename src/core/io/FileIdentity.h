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

// When the file's inode last changed (st_ctim): every write moves it, and no
// user can set it back, as the modification time can be. A change of rights
// moves it too, and so does a link or unlink: its count of names comes with it,
// so that a part renamed over while held open is told from one written to.
struct TChangeTime {
  std::int64_t Seconds = 0;
  std::int64_t Nanoseconds = 0;
  std::uint64_t Links = 0;

  bool operator==(const TChangeTime&) const = default;
};

}  // namespace morlint
