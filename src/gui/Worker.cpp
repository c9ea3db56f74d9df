#include "gui/Worker.h"

#include <QThread>
#include <exception>

#include "core/host/Host.h"
#include "core/io/Error.h"
#include "core/text/ErrorText.h"
#include "gui/FileNames.h"

namespace morlint {

TWorker::TWorker(QObject* parent) : QObject(parent) {}

TWorker::~TWorker() {
  if (!mThread) return;
  mThread->wait();
  delete mThread;
}

void TWorker::Run(std::function<void()> command, TDone done) {
  mThread = QThread::create([this, command = std::move(command), done = std::move(done)] {
    QString error;
    try {
      command();
    } catch (const TError& failure) {
      error = ShownText(ErrorText(failure));
    } catch (const TStopped&) {
      // Stopped where the command does not log it itself; nothing failed.
    } catch (const std::exception& failure) {  // the gauge's range and whatever the library raises
      error = ShownText(failure.what());
    }
    // Queued behind every log line and gauge step the command posted.
    QMetaObject::invokeMethod(
        this,
        [this, done, error] {
          mThread->wait();
          delete mThread;
          mThread = nullptr;
          done(error);
        },
        Qt::QueuedConnection);
  });
  mThread->start();
}

}  // namespace morlint
