#pragma once
// The core's host while a command runs on the worker thread. Every call comes
// from that thread; what the window shows (log lines, the gauge, the seams)
// goes to the window's thread as a queued call, in the order the core made
// it. The stop request is a flag that the core reads at each step.

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "core/host/Gauge.h"
#include "core/host/Host.h"
#include "core/model/Seam.h"

namespace morlint {

// The worker's gauge. The copier moves it once per block; the window gets the
// latest values once per pass of its event loop, not every step.
class TRelayGauge : public TGauge {
 public:
  using TShow = std::function<void(std::int64_t min, std::int64_t max, std::int64_t progress)>;
  TRelayGauge(QObject* receiver, TShow show);

 protected:
  void Changed() override;

 private:
  QObject* mReceiver;
  TShow mShow;
  std::atomic<std::int64_t> mMin{0}, mMax{100}, mProgress{0};
  std::atomic<bool> mPosted{false};
};

class TRelayHost : public THost {
 public:
  struct TShow {
    std::function<void(const std::string& line)> Log;
    TRelayGauge::TShow Gauge;
    std::function<void(const TSeamList& seams)> Seams;
  };
  // `receiver` lives on the window's thread and outlives the command.
  TRelayHost(QObject* receiver, TShow show);

  void LogLine(const std::string& text) override;
  // The window's thread runs its own event loop; the worker has none to pass.
  void ProcessMessages() override {}
  void ProcessMessagesTimes(long long) override {}
  TGauge& Gauge() override { return mGauge; }
  // Also once SIGINT, SIGTERM or SIGHUP asked to stop (core/commands/StopSignals.h).
  bool StopRequested() override;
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
