#pragma once
// A read held for a window test (ReadHold.h): the window's event loop runs
// while the test waits for it. The gate ends with the window's command, so
// that no read meets it gone, and with any command the window abandoned.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <string>

#include "WindowKit.h"
#include "core/commands/CommandThread.h"
#include "support/ReadHold.h"

namespace morlint {

class TReadGate {
 public:
  // With `afterLine`, only a read once the log holds that line is held (the
  // copy's first read, not the decode's reads before it).
  TReadGate(TWindowKit& kit, std::string fileName, std::uint64_t offset,
            const QString& afterLine = {})
      : mKit(kit),
        mHold(
            std::move(fileName), offset,
            [this] {
              QMetaObject::invokeMethod(
                  &mContext,
                  [this] {
                    mHeldSeen = true;
                    if (mLoop) mLoop->quit();
                  },
                  Qt::QueuedConnection);
            },
            afterLine.isEmpty() ? std::function<bool()>() : [this, afterLine] {
              // The log's lines reach the window in order, before this question.
              bool logged = false;
              QMetaObject::invokeMethod(
                  &mContext, [&] { logged = mKit.Log().contains(afterLine); },
                  Qt::BlockingQueuedConnection);
              return logged;
            }) {}
  ~TReadGate() {
    mHold.Release();
    QElapsedTimer patience;
    patience.start();
    while (TCommandThread::AbandonedRunning() > 0 && patience.elapsed() < 60000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    mKit.WaitIdle();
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
  void Release() { mHold.Release(); }

 private:
  TWindowKit& mKit;
  QObject mContext;  // lives on the test's thread
  QEventLoop* mLoop = nullptr;
  bool mHeldSeen = false;
  TReadHold mHold;  // last: gone first, after the command has ended
};

}  // namespace morlint
