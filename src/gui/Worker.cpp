#include "gui/Worker.h"

#include <exception>

#include "core/commands/CommandThread.h"
#include "core/host/Host.h"
#include "core/io/Error.h"
#include "core/text/ErrorText.h"
#include "gui/FileNames.h"

namespace morlint {

TWorker::TWorker(QObject* parent) : QObject(parent) {}

TWorker::~TWorker() {
  if (mThread && !mThread->WaitFor(StopGrace)) Abandon();
}

void TWorker::Run(std::function<void()> command, TDone done) {
  auto error = std::make_shared<QString>();
  const std::uint64_t generation = ++mGeneration;
  mThread = std::make_unique<TCommandThread>(
      [command = std::move(command), error] {
        try {
          command();
        } catch (const TError& failure) {
          *error = ShownText(ErrorText(failure));
        } catch (const TStopped&) {
          // Stopped where the command does not log it itself; nothing failed.
        } catch (
            const std::exception& failure) {  // the gauge's range and whatever the library raises
          *error = ShownText(failure.what());
        }
      },
      // On the command's thread, and only while the window waits for it: queued
      // behind every log line and gauge step the command posted.
      [this, done = std::move(done), error, generation] {
        QMetaObject::invokeMethod(
            this,
            [this, done, error, generation] {
              if (generation != mGeneration || !mThread) return;  // abandoned meanwhile
              mThread.reset();
              done(*error);
            },
            Qt::QueuedConnection);
      });
}

bool TWorker::Abandon() {
  if (!mThread || !mThread->Abandon()) return false;
  mThread.reset();
  ++mGeneration;
  return true;
}

}  // namespace morlint
