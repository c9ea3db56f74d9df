#pragma once
// Runs one core command at a time off the window's thread, so that a read that
// blocks never freezes the window, and hands its end back to the window. A
// stopped command that hangs in a read can be abandoned: the window then goes
// on without it (core/commands/CommandThread.h).

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace morlint {

class TCommandThread;

class TWorker : public QObject {
  Q_OBJECT

 public:
  // The error that ended a command, worded for the user; empty when none did.
  using TDone = std::function<void(const QString& error)>;

  explicit TWorker(QObject* parent = nullptr);
  // Gives a running command (asked to stop first) StopGrace to end, then abandons it.
  ~TWorker() override;

  // Runs `command` on a thread of its own; `done` runs on this object's thread
  // after every call the command posted there, unless the command was
  // abandoned. One command at a time; `command` must own what it uses.
  void Run(std::function<void()> command, TDone done);
  bool Running() const { return mThread != nullptr; }
  // Stops waiting for the running command: its `done` never runs, and the
  // next command may start at once. False when it had ended already (its
  // `done` then runs as usual).
  bool Abandon();

 private:
  std::unique_ptr<TCommandThread> mThread;
  std::uint64_t mGeneration = 0;  // of the command the window waits for
};

}  // namespace morlint
