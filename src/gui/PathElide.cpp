#include "gui/PathElide.h"

#include <QFontMetrics>

namespace morlint {

QString ElidePath(const QString& path, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(path) <= width) return path;
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const QString name = path.mid(slash + 1);
  const QString folder = path.left(slash + 1);  // with its closing "/"
  const int folderWidth = width - metrics.horizontalAdvance(name);
  // At least one character of the folder besides the ellipsis, so the cut shows.
  const QString ellipsis = QStringLiteral("…");
  if (!folder.isEmpty() &&
      folderWidth >= metrics.horizontalAdvance(folder.left(1) + ellipsis + QLatin1Char('/'))) {
    // Qt cuts the middle; the folder's closing "/" must stay before the name.
    const QString shortFolder =
        metrics.elidedText(folder.chopped(1), Qt::ElideMiddle,
                           folderWidth - metrics.horizontalAdvance(QLatin1Char('/')));
    return shortFolder + QLatin1Char('/') + name;
  }
  // The folder is in the tooltip; the name is what tells the parts apart.
  return metrics.elidedText(name, Qt::ElideMiddle, width);
}

}  // namespace morlint
