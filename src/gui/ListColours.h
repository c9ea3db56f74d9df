#pragma once
// The colours of the list and the gauge for the window's palette.

#include <QColor>
#include <QPalette>

namespace morlint {

// True when the palette's ground is dark (a dark theme).
bool IsDarkPalette(const QPalette& palette);

// On a light palette the rows alternate light yellow and light blue with blue
// text, as the window has always shown them; a dark palette keeps its own
// ground and text, with every other row a little lighter. The selection is the
// palette's own, readable on either.
QPalette ListPalette(const QPalette& window);

// The gauge's bar: blue on a light palette, the highlight on a dark one.
QColor GaugeColour(const QPalette& window);

// Black or white, whichever reads better on `ground`.
QColor InkOn(const QColor& ground);

}  // namespace morlint
