#include "gui/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace morlint {

namespace {
const QString LastFolderKey = QStringLiteral("Dialoge/Ordner");
const QString GeometryKey = QStringLiteral("Fenster/Geometrie");

QSettings Store() { return QSettings(QStringLiteral("Morlint"), QStringLiteral("Morlint")); }
}  // namespace

QString LastFolder() {
  const QString folder = Store().value(LastFolderKey).toString();
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
  return QDir::currentPath();
}

void RememberFolderOf(const QString& file) {
  Store().setValue(LastFolderKey, QFileInfo(file).absolutePath());
}

QByteArray WindowGeometry() { return Store().value(GeometryKey).toByteArray(); }

void RememberWindowGeometry(const QByteArray& geometry) { Store().setValue(GeometryKey, geometry); }

}  // namespace morlint
