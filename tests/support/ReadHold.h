#pragma once
// A read that blocks, as a scratched disc blocks it: the first read of a file
// at an offset waits on the reading thread until the test lets it go, at the
// latest when the hold ends. It holds through the file layer's seam, which
// it takes for its lifetime.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "core/io/FileIO.h"

namespace morlint {

class TReadHold {
 public:
  // `onHeld` runs on the reading thread once the read waits; `holds`, where
  // given, is asked on the reading thread whether this read is the one.
  TReadHold(std::string fileName, std::uint64_t offset, std::function<void()> onHeld = {},
            std::function<bool()> holds = {})
      : mFileName(std::move(fileName)),
        mOffset(offset),
        mOnHeld(std::move(onHeld)),
        mHolds(std::move(holds)) {
    SetFileSeam({.Open = {},
                 .Read =
                     [this](const std::string& name, std::uint64_t at) {
                       Hold(name, at);
                       return 0;
                     },
                 .Flushed = {},
                 .Thread = {}});
  }
  ~TReadHold() {
    Release();
    SetFileSeam({});
  }
  TReadHold(const TReadHold&) = delete;
  TReadHold& operator=(const TReadHold&) = delete;

  // Waits until the read is held; false when none came in `patience`.
  bool WaitHeld(std::chrono::milliseconds patience) {
    std::unique_lock lock(mMutex);
    return mChanged.wait_for(lock, patience, [this] { return mHeld; });
  }
  void Release() {
    const std::lock_guard lock(mMutex);
    mReleased = true;
    mChanged.notify_all();
  }

 private:
  void Hold(const std::string& name, std::uint64_t at) {
    if (name != mFileName || at != mOffset) return;
    if (mHolds && !mHolds()) return;
    std::unique_lock lock(mMutex);
    if (mHeld || mReleased) return;
    mHeld = true;
    mChanged.notify_all();
    if (mOnHeld) mOnHeld();
    mChanged.wait(lock, [this] { return mReleased; });
  }

  std::string mFileName;
  std::uint64_t mOffset;
  std::function<void()> mOnHeld;
  std::function<bool()> mHolds;
  std::mutex mMutex;
  std::condition_variable mChanged;
  bool mHeld = false;
  bool mReleased = false;
};

}  // namespace morlint
