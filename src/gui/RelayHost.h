#pragma once
// The core's host while a command runs on the worker thread. Every call comes
// from that thread; what the window shows (log lines, the progress, the
// seams) goes to the window's thread as a queued call, in the order the core
// made it. The stop request is a flag that the core reads at each step. An
// abandoned command's host relays nothing more and asks it to stop.

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/host/Host.h"
#include "core/model/Seam.h"

namespace morlint {

// The worker's progress. The copier reports it once per block; the window
// gets the latest values once per pass of its event loop, not every step.
class TRelayGauge {
 public:
  using TShow = std::function<void(std::uint64_t done, std::uint64_t total)>;
  TRelayGauge(QObject* receiver, TShow show);

  void Set(std::uint64_t done, std::uint64_t total);

 private:
  // Shared with the call on its way, which may run after an abandoned command's host is gone.
  struct TLatest {
    TShow Show;
    std::atomic<std::uint64_t> Done{0}, Total{0};
    std::atomic<bool> Posted{false};
  };
  QObject* mReceiver;
  std::shared_ptr<TLatest> mLatest;
};

class TRelayHost : public THost {
 public:
  struct TShow {
    std::function<void(TSeverity severity, const std::string& line)> Log;
    TRelayGauge::TShow Gauge;
    std::function<void(const TSeamList& seams)> Seams;
  };
  // `receiver` lives on the window's thread and outlives the command.
  TRelayHost(QObject* receiver, TShow show);

  void Log(TSeverity severity, const std::string& text) override;
  void Progress(std::uint64_t done, std::uint64_t total) override;
  // Also once SIGINT, SIGTERM or SIGHUP asked to stop (core/commands/StopSignals.h).
  bool StopRequested() const override;
  void ShowSeams(const TSeamList& seams) override;

  // From any thread.
  void RequestStop() { mStop = true; }
  // On the window's thread: from now on nothing reaches the window, and the
  // command is asked to stop.
  void Abandon();

 private:
  // True while the window waits for the command; held while a call is posted.
  std::unique_lock<std::mutex> Relaying() const;

  QObject* mReceiver;
  TShow mShow;
  TRelayGauge mGauge;
  std::atomic<bool> mStop{false};
  mutable std::mutex mRelayLock;
  bool mAbandoned = false;
};

}  // namespace morlint
