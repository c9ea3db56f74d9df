/*
 * Runs a command on its own thread, with its state held through a shared pointer so that the
 * thread can outlive the TCommandThread once detached. The lock orders the thread's end against
 * Abandon: whichever takes it first decides whether `ended` runs and whether the thread is joined
 * or left to run on.
 */
#include "core/commands/CommandThread.h"

#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/target/TargetFile.h"

namespace morlint {

namespace {

std::atomic<int> gAbandonedRunning{0};

}  // namespace

struct TCommandThread::TState {
  std::mutex Lock;
  std::condition_variable Changed;
  bool Ended = false;
  bool Abandoned = false;
  std::thread Thread;
};

TCommandThread::TCommandThread(std::function<void()> command, std::function<void()> ended)
    : mState(std::make_shared<TState>()) {
  // The front end's own thread takes the stop signals, also while this one hangs in a read.
  sigset_t all, before;
  sigfillset(&all);
  // The new thread inherits the full mask; TRestore puts the caller's mask back, also when
  // creating the thread throws.
  pthread_sigmask(SIG_BLOCK, &all, &before);
  struct TRestore {
    sigset_t& Mask;
    ~TRestore() { pthread_sigmask(SIG_SETMASK, &Mask, nullptr); }
  } restore{before};
  mState->Thread =
      std::thread([state = mState, command = std::move(command), ended = std::move(ended)] {
        try {
          command();
        } catch (...) {
        }
        const std::lock_guard guard(state->Lock);
        // Told under the lock, so that no end is told once Abandon has returned.
        if (!state->Abandoned && ended) {
          try {
            ended();
          } catch (...) {
          }
        }
        // Counted down only when Abandon counted it up; both happen under the lock.
        if (state->Abandoned) gAbandonedRunning.fetch_sub(1);
        state->Ended = true;
        state->Changed.notify_all();
      });
}

TCommandThread::~TCommandThread() {
  // An abandoned thread was detached and is no longer joinable, so only a command that was not
  // abandoned is waited for.
  if (mState->Thread.joinable()) mState->Thread.join();
}

bool TCommandThread::WaitFor(std::chrono::milliseconds patience) {
  std::unique_lock lock(mState->Lock);
  return mState->Changed.wait_for(lock, patience, [this] { return mState->Ended; });
}

bool TCommandThread::Abandon() {
  {
    const std::lock_guard guard(mState->Lock);
    if (mState->Ended) return false;
    // A second Abandon returns here, so the thread is detached only once.
    if (mState->Abandoned) return true;
    mState->Abandoned = true;
    gAbandonedRunning.fetch_add(1);
  }
  mState->Thread.detach();
  RemovePendingTemporaryTarget();
  return true;
}

bool TCommandThread::Abandoned() const {
  const std::lock_guard guard(mState->Lock);
  return mState->Abandoned;
}

int TCommandThread::AbandonedRunning() { return gAbandonedRunning.load(); }

}  // namespace morlint
