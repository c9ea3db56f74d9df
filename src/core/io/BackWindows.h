#pragma once
// Windows that look back from a part's end: each one ends where the one
// before began and is twice as long, so that a header or a key far back
// costs few windows and each byte is read once.

#include <algorithm>
#include <cstdint>
#include <limits>

namespace morlint {

// Twice `length`, but longer by `maxGrowth` at the most.
inline std::uint64_t GrownWindow(std::uint64_t length, std::uint64_t maxGrowth) {
  return length + std::min(length, maxGrowth);
}

struct TWindow {
  std::uint64_t From = 0;
  std::uint64_t To = 0;  // not included
};

class TBackWindows {
 public:
  static constexpr std::uint64_t NoCap = std::numeric_limits<std::uint64_t>::max();

  // The first window is the `first` bytes before `end`; none reaches before `floor`.
  TBackWindows(std::uint64_t end, std::uint64_t first, std::uint64_t floor = 0,
               std::uint64_t maxGrowth = NoCap)
      : mBegin(end), mLength(first), mFloor(floor), mMaxGrowth(maxGrowth) {}

  // True while bytes between the floor and the windows so far are left.
  bool More() const { return mBegin > mFloor; }
  // Where the windows so far begin.
  std::uint64_t Begin() const { return mBegin; }
  // The next window; only while More().
  TWindow Next() {
    const TWindow window{std::max(mBegin > mLength ? mBegin - mLength : 0, mFloor), mBegin};
    mBegin = window.From;
    mLength = GrownWindow(mLength, mMaxGrowth);
    return window;
  }

 private:
  std::uint64_t mBegin;
  std::uint64_t mLength;
  std::uint64_t mFloor;
  std::uint64_t mMaxGrowth;
};

}  // namespace morlint
