#pragma once
// The core's host while a command runs on the worker thread. Every call comes
// from that thread; what the window shows (log lines, the progress, the
// seams) goes to the window's thread as a queued call, in the order the core
// made it. The stop request is a flag that the core reads at each step.

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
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
  QObject* mReceiver;
  TShow mShow;
  std::atomic<std::uint64_t> mDone{0}, mTotal{0};
  std::atomic<bool> mPosted{false};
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
  void Progress(std::uint64_t done, std::uint64_t total) override { mGauge.Set(done, total); }
  // Also once SIGINT, SIGTERM or SIGHUP asked to stop (core/commands/StopSignals.h).
  bool StopRequested() const override;
  void ShowSeams(const TSeamList& seams) override;

  // From any thread.
  void RequestStop() { mStop = true; }

 private:
  QObject* mReceiver;
  TShow mShow;
  TRelayGauge mGauge;
  std::atomic<bool> mStop{false};
};

}  // namespace morlint
