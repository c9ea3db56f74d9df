#include "gui/Notification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QVariantMap>

namespace morlint {

bool ShouldNotify(std::chrono::milliseconds took, bool windowActive) {
  return !windowActive && took > NotifyAfter;
}

namespace {
// Without an address and without the usual socket, asking for the session bus
// would try to start one.
bool HasSessionBus() {
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}
}  // namespace

bool NotifyDesktop(const QString& summary, const QString& body) {
  if (!HasSessionBus()) return false;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"),
      QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  call << QStringLiteral("Morlint") << 0u << QStringLiteral("io.github.morlint.Morlint") << summary
       << body << QStringList() << QVariantMap() << -1;
  // Not waited for: the window goes on at once, and a desktop without the
  // service simply does not answer.
  return bus.send(call);
}

}  // namespace morlint
