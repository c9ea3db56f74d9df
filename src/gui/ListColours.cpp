#include "gui/ListColours.h"

#include <cmath>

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

namespace morlint {

QColor InkOn(const QColor& ground) {
  // The relative luminance of sRGB; 0.179 is where black and white read equally well.
  const auto linear = [](double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  const double luminance = 0.2126 * linear(ground.redF()) + 0.7152 * linear(ground.greenF()) +
                           0.0722 * linear(ground.blueF());
  return luminance > 0.179 ? QColor(Qt::black) : QColor(Qt::white);
}

}  // namespace morlint
