#pragma once
// A path shortened to a width so that its file name stays visible.

#include <QString>

class QFontMetrics;

namespace morlint {

// `path` when it fits into `width` pixels. Otherwise the middle of its folder
// gives way to "…" and the file name stays whole; when the file name leaves
// no room for the folder, the name alone is shown, losing its middle if need be.
QString ElidePath(const QString& path, const QFontMetrics& metrics, int width);

}  // namespace morlint
