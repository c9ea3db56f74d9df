#include "gui/RelayHost.h"

#include "core/commands/StopSignals.h"

namespace morlint {

TRelayGauge::TRelayGauge(QObject* receiver, TShow show)
    : mReceiver(receiver), mShow(std::move(show)) {}

void TRelayGauge::Set(std::uint64_t done, std::uint64_t total) {
  mDone = done;
  mTotal = total;
  if (mPosted.exchange(true)) return;  // the call on its way reads these values
  QMetaObject::invokeMethod(
      mReceiver,
      [this] {
        mPosted = false;
        mShow(mDone, mTotal);
      },
      Qt::QueuedConnection);
}

TRelayHost::TRelayHost(QObject* receiver, TShow show)
    : mReceiver(receiver), mShow(std::move(show)), mGauge(receiver, mShow.Gauge) {}

void TRelayHost::Log(TSeverity severity, const std::string& text) {
  QMetaObject::invokeMethod(
      mReceiver, [show = mShow.Log, severity, text] { show(severity, text); },
      Qt::QueuedConnection);
}

bool TRelayHost::StopRequested() const { return mStop || StopSignal() != 0; }

void TRelayHost::ShowSeams(const TSeamList& seams) {
  QMetaObject::invokeMethod(
      mReceiver, [show = mShow.Seams, seams] { show(seams); }, Qt::QueuedConnection);
}

}  // namespace morlint
