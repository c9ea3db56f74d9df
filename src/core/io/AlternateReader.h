#pragma once
// Reads every other buffer of a file on a second thread, while the caller
// reads the ones between: the buffers at `first`, first + 2 × size, first + 4
// × size and so on. Each buffer is studied by the thread that read it, while
// its bytes are in that processor's cache, so the caller need look at little
// more of it than the study: the system's copying and the wide compares are
// shared out between two processors. (A thread that only read ahead, with the
// caller scanning every byte, measured no faster than one thread alone: each
// byte then crosses from one processor's cache to the other's.)

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

#include "core/io/BufferStudy.h"
#include "core/io/PageBuffer.h"

namespace morlint {

class TAlternateReader {
 public:
  // Reads at most `count` bytes at `offset` into `into` and returns how many
  // (0 at the end of the file); raises on failure.
  using TRead =
      std::function<std::size_t(std::uint8_t* into, std::size_t count, std::uint64_t offset)>;

  struct TBuffer {
    std::uint8_t* Data = nullptr;
    std::size_t Size = 0;  // 0 at the end of the file
    const TBufferStudy* Study = nullptr;
  };

  TAlternateReader(TRead read, const TStudyFactory& study, std::uint64_t first,
                   std::size_t bufferSize);
  // True when this process may run on two processors at once; on one, the
  // two threads taking turns are slower than one thread alone.
  static bool Worthwhile();
  ~TAlternateReader() { Stop(); }
  TAlternateReader(const TAlternateReader&) = delete;
  TAlternateReader& operator=(const TAlternateReader&) = delete;

  // The offset of the buffer that Next() hands out.
  std::uint64_t NextOffset() const { return mFirst + std::uint64_t{2} * mTaken * mBufferSize; }
  // That buffer, once it is read. Raises the failure of its read, at the
  // place where the reading failed, not before.
  TBuffer Next();
  // Gives the buffer handed out last back to the reader; it must not be used
  // any more.
  void Release();
  // Waits for the read under way, if any, and ends the thread; the buffer
  // handed out last stays as it is. Next() then hands out no more.
  void Stop();

 private:
  static constexpr std::uint32_t Depth = 3;

  struct TSlot {
    TPageBuffer Data;
    std::size_t Size = 0;
    std::exception_ptr Failure;
    std::unique_ptr<TBufferStudy> Study;
  };

  void ReadInTurn();

  TRead mRead;
  std::uint64_t mFirst;
  std::size_t mBufferSize;
  std::array<TSlot, Depth> mSlots;
  // Counts that only grow: buffers read, and given back. Buffer n is in slot
  // n % Depth.
  std::atomic<std::uint32_t> mFilled{0};
  std::atomic<std::uint32_t> mFreed{0};
  std::atomic<bool> mStop{false};
  std::uint32_t mTaken = 0;     // buffers handed out, on the caller's side
  bool mHolding = false;        // the caller holds buffer mTaken - 1
  bool mEnded = false;          // the caller has met the last buffer read
  std::exception_ptr mFailure;  // met by the caller, raised again at each call
  std::thread mThread;
};

}  // namespace morlint
