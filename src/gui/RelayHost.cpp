#include "gui/RelayHost.h"

#include "core/commands/StopSignals.h"

namespace morlint {

TRelayGauge::TRelayGauge(QObject* receiver, TShow show)
    : mReceiver(receiver), mLatest(std::make_shared<TLatest>()) {
  mLatest->Show = std::move(show);
}

void TRelayGauge::Set(std::uint64_t done, std::uint64_t total) {
  mLatest->Done = done;
  mLatest->Total = total;
  if (mLatest->Posted.exchange(true)) return;  // the call on its way reads these values
  QMetaObject::invokeMethod(
      mReceiver,
      [latest = mLatest] {
        latest->Posted = false;
        latest->Show(latest->Done, latest->Total);
      },
      Qt::QueuedConnection);
}

TRelayHost::TRelayHost(QObject* receiver, TShow show)
    : mReceiver(receiver), mShow(std::move(show)), mGauge(receiver, mShow.Gauge) {}

std::unique_lock<std::mutex> TRelayHost::Relaying() const {
  std::unique_lock lock(mRelayLock);
  if (mAbandoned) lock.unlock();
  return lock;
}

void TRelayHost::Log(TSeverity severity, const std::string& text) {
  const auto relaying = Relaying();
  if (!relaying) return;
  QMetaObject::invokeMethod(
      mReceiver, [show = mShow.Log, severity, text] { show(severity, text); },
      Qt::QueuedConnection);
}

void TRelayHost::Progress(std::uint64_t done, std::uint64_t total) {
  const auto relaying = Relaying();
  if (relaying) mGauge.Set(done, total);
}

bool TRelayHost::StopRequested() const { return mStop || StopSignal() != 0; }

void TRelayHost::ShowSeams(const TSeamList& seams) {
  const auto relaying = Relaying();
  if (!relaying) return;
  QMetaObject::invokeMethod(
      mReceiver, [show = mShow.Seams, seams] { show(seams); }, Qt::QueuedConnection);
}

void TRelayHost::Abandon() {
  mStop = true;
  const std::lock_guard guard(mRelayLock);
  mAbandoned = true;
}

}  // namespace morlint
