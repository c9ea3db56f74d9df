#pragma once
// Read buffers aligned to a page: the system copies into them faster. A join
// lends its files buffers from one small stock (TReadBuffers), and readers
// outside a join (the survey of each part) take theirs from the process's,
// so that a file object made for each part or seam maps and faults in no
// fresh buffer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace morlint {

class TReadBuffers;

// Frees a buffer, or gives it back to the stock that lent it.
struct TFreePageBuffer {
  TReadBuffers* Lender = nullptr;
  std::size_t Capacity = 0;
  void operator()(std::uint8_t* buffer) const;
};
using TPageBuffer = std::unique_ptr<std::uint8_t[], TFreePageBuffer>;

// At least `size` bytes (and at least a page), rounded up to whole pages.
TPageBuffer MakePageBuffer(std::size_t size);

// The buffers of one join's files: a buffer given back is lent again to the
// next file that asks for no more than it holds. It keeps no more buffers
// than were in use at once, and MaxKept at the most, so the join's memory
// does not grow with its parts. Safe to share between threads. It must
// outlive every buffer it lent.
class TReadBuffers {
 public:
  static constexpr std::size_t MaxKept = 8;

  TReadBuffers() = default;
  ~TReadBuffers();
  TReadBuffers(const TReadBuffers&) = delete;
  TReadBuffers& operator=(const TReadBuffers&) = delete;

  // A buffer of at least `size` bytes, rounded as MakePageBuffer rounds.
  TPageBuffer Lend(std::size_t size);
  // Buffers made so far (not lent again), and those kept now.
  std::size_t Made() const;
  std::size_t Kept() const;

 private:
  friend struct TFreePageBuffer;
  struct TKept {
    std::uint8_t* Data;
    std::size_t Capacity;
  };
  void TakeBack(std::uint8_t* buffer, std::size_t capacity);

  mutable std::mutex mMutex;
  std::vector<TKept> mKept;
  std::size_t mMade = 0;
};

// The stock of the readers that no join lends to; it lives as long as the process.
TReadBuffers& ProcessReadBuffers();

}  // namespace morlint
