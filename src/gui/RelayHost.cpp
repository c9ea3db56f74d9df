#include "gui/RelayHost.h"

#include "core/commands/StopSignals.h"

namespace morlint {

TRelayGauge::TRelayGauge(QObject* receiver, TShow show)
    : mReceiver(receiver), mShow(std::move(show)) {}

void TRelayGauge::Changed() {
  mMin = MinValue();
  mMax = MaxValue();
  mProgress = Progress();
  if (mPosted.exchange(true)) return;  // the call on its way reads these values
  QMetaObject::invokeMethod(
      mReceiver,
      [this] {
        mPosted = false;
        mShow(mMin, mMax, mProgress);
      },
      Qt::QueuedConnection);
}

TRelayHost::TRelayHost(QObject* receiver, TShow show)
    : mReceiver(receiver), mShow(std::move(show)), mGauge(receiver, mShow.Gauge) {}

void TRelayHost::LogLine(const std::string& text) {
  QMetaObject::invokeMethod(
      mReceiver, [show = mShow.Log, text] { show(text); }, Qt::QueuedConnection);
}

bool TRelayHost::StopRequested() { return mStop || StopSignal() != 0; }

void TRelayHost::ShowSeams(const TSeamList& seams) {
  QMetaObject::invokeMethod(
      mReceiver, [show = mShow.Seams, seams] { show(seams); }, Qt::QueuedConnection);
}

}  // namespace morlint
