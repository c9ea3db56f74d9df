#include "gui/ListColours.h"

namespace morlint {

namespace {
const QColor TextColour(0, 0, 255);
const QColor EvenRowColour(255, 255, 192);
const QColor OddRowColour(223, 235, 255);
}  // namespace

bool IsDarkPalette(const QPalette& palette) {
  return palette.color(QPalette::Base).lightness() < 128;
}

QPalette ListPalette(const QPalette& window) {
  QPalette list = window;
  if (IsDarkPalette(window)) {
    // A tenth of the text's colour in the ground: visible on black too.
    const QColor base = window.color(QPalette::Base), text = window.color(QPalette::Text);
    const auto mix = [](int ground, int ink) { return (9 * ground + ink) / 10; };
    list.setColor(QPalette::AlternateBase,
                  QColor(mix(base.red(), text.red()), mix(base.green(), text.green()),
                         mix(base.blue(), text.blue())));
    return list;
  }
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    list.setColor(group, QPalette::Base, EvenRowColour);
    list.setColor(group, QPalette::AlternateBase, OddRowColour);
    list.setColor(group, QPalette::Text, TextColour);
  }
  return list;
}

QColor GaugeColour(const QPalette& window) {
  return IsDarkPalette(window) ? window.color(QPalette::Highlight) : QColor(Qt::blue);
}

}  // namespace morlint
