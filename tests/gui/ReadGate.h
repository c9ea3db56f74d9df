#pragma once
// A read that blocks, as a scratched disc blocks it: the first read of a file
// at an offset waits on the reading thread until the test releases it. The
// gate ends with the window's command, so that no read meets it gone.

#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "WindowKit.h"
#include "core/io/FileIO.h"

namespace morlint {

class TReadGate {
 public:
  TReadGate(TWindowKit& kit, std::string fileName, std::uint64_t offset)
      : mKit(kit), mFileName(std::move(fileName)), mOffset(offset) {
    SetFileSeam({.Open = {},
                 .Read =
                     [this](const std::string& name, std::uint64_t at) {
                       Hold(name, at);
                       return 0;
                     },
                 .Flushed = {}});
  }
  ~TReadGate() {
    Release();
    mKit.WaitIdle();
    SetFileSeam({});
  }

  // Runs the window's event loop until the read is held; false when none came.
  bool WaitHeld() {
    if (!mHeldSeen) {
      QEventLoop loop;
      mLoop = &loop;
      QTimer::singleShot(60000, &loop, &QEventLoop::quit);
      loop.exec();
      mLoop = nullptr;
    }
    return mHeldSeen;
  }
  void Release() {
    const std::lock_guard lock(mMutex);
    mReleased = true;
    mChanged.notify_all();
  }

 private:
  void Hold(const std::string& name, std::uint64_t at) {
    std::unique_lock lock(mMutex);
    if (name != mFileName || at != mOffset || mUsed || mReleased) return;
    mUsed = true;
    QMetaObject::invokeMethod(
        &mContext,
        [this] {
          mHeldSeen = true;
          if (mLoop) mLoop->quit();
        },
        Qt::QueuedConnection);
    mChanged.wait(lock, [this] { return mReleased; });
  }

  TWindowKit& mKit;
  std::string mFileName;
  std::uint64_t mOffset;
  QObject mContext;  // lives on the test's thread
  QEventLoop* mLoop = nullptr;
  bool mHeldSeen = false;
  std::mutex mMutex;
  std::condition_variable mChanged;
  bool mUsed = false;
  bool mReleased = false;
};

}  // namespace morlint
