#pragma once
// What the window remembers between runs (QSettings, "Morlint/Morlint").

#include <QByteArray>
#include <QString>

namespace morlint {

// The folder the open or save dialog was last confirmed in; the working
// folder when none was, or when that folder has gone.
QString LastFolder();
// Remembers the folder that holds `file`.
void RememberFolderOf(const QString& file);

// The window's size and place as the user left it (QWidget::saveGeometry); empty at first.
QByteArray WindowGeometry();
void RememberWindowGeometry(const QByteArray& geometry);

}  // namespace morlint
