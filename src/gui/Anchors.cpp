/*
 * Stretches the recorded controls by however much the client area exceeds its designed size. Add
 * keeps each control's geometry as it is at that moment, and Apply always recomputes from those
 * records, so growth is never added twice.
 */
#include "gui/Anchors.h"

#include <QWidget>
#include <algorithm>

namespace morlint {

void TAnchors::Add(QWidget* control, int grow) {
  mControls.append({control, control->geometry(), grow});
}

int TAnchors::ExtraWidth(QSize size) const { return std::max(0, size.width() - mDesigned.width()); }

void TAnchors::Apply(QSize size) const {
  const int dx = ExtraWidth(size);
  const int dy = std::max(0, size.height() - mDesigned.height());
  for (const TAnchored& anchored : mControls) {
    QRect rect = anchored.Designed;
    if (anchored.Grow & Width) rect.setWidth(rect.width() + dx);
    if (anchored.Grow & Height) rect.setHeight(rect.height() + dy);
    anchored.Control->setGeometry(rect);
  }
}

}  // namespace morlint
