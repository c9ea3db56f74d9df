#pragma once
// Runs one core command at a time off the window's thread, so that a read that
// blocks never freezes the window, and hands its end back to the window.

#include <QObject>
#include <QString>
#include <functional>

class QThread;

namespace morlint {

class TWorker : public QObject {
  Q_OBJECT

 public:
  // The error that ended a command, worded for the user; empty when none did.
  using TDone = std::function<void(const QString& error)>;

  explicit TWorker(QObject* parent = nullptr);
  // Waits for a running command: the window asks it to stop first.
  ~TWorker() override;

  // Runs `command` on a thread of its own; `done` runs on this object's thread
  // after every call the command posted there. One command at a time.
  void Run(std::function<void()> command, TDone done);
  bool Running() const { return mThread != nullptr; }

 private:
  QThread* mThread = nullptr;
};

}  // namespace morlint
