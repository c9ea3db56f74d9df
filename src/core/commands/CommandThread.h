#pragma once
// A command on a thread of its own, which its front end can stop waiting for:
// a read that hangs (a dead network share, a scratched disc) must not hold a
// stop. The thread owns everything the command captures, so that it can be
// left to run on alone: once abandoned, its end is told to no one, the
// temporary target it was writing is removed, and a later command or the
// end of the process does not wait for it.

#include <chrono>
#include <functional>
#include <memory>

namespace morlint {

// How long a stopped command is given to end at its next stop check before
// it is abandoned: far longer than a buffer's read, well within a second.
constexpr std::chrono::milliseconds StopGrace{500};

class TCommandThread {
 public:
  // Runs `command`, then `ended` on the same thread unless the command was
  // abandoned by then. What either raises is lost: the command catches its
  // own failures. Raises std::system_error when no thread can be had.
  TCommandThread(std::function<void()> command, std::function<void()> ended = {});
  // Waits for the command unless it was abandoned.
  ~TCommandThread();
  TCommandThread(const TCommandThread&) = delete;
  TCommandThread& operator=(const TCommandThread&) = delete;

  // True once the command and `ended` have run; waits at most `patience`.
  bool WaitFor(std::chrono::milliseconds patience);
  // Stops waiting for the command: `ended` is not run from now on, and the
  // temporary target being written, if any, is removed. False when the
  // command had ended already (and `ended` has run).
  bool Abandon();
  bool Abandoned() const;

  // Abandoned commands still running in this process, for tests that must
  // outlive them.
  static int AbandonedRunning();

 private:
  struct TState;
  std::shared_ptr<TState> mState;
};

}  // namespace morlint
