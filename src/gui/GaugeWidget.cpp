#include "gui/GaugeWidget.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace morlint {

TGaugeWidget::TGaugeWidget(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGaugeWidget::SetForeColor(const QColor& color) {
  mForeColor = color;
  update();
}

void TGaugeWidget::SetValues(std::int64_t min, std::int64_t max, std::int64_t progress) {
  // The order that never puts the maximum below the minimum on the way.
  if (min <= MaxValue()) {
    SetMinValue(min);
    SetMaxValue(max);
  } else {
    SetMaxValue(max);
    SetMinValue(min);
  }
  SetProgress(progress);
}

void TGaugeWidget::Fill() {
  if (MaxValue() <= MinValue()) SetMaxValue(MinValue() + 1);
  SetProgress(MaxValue());
}

int TGaugeWidget::BarWidth() const {
  const std::int64_t inner = std::max(0, width() - 2);
  const std::int64_t range = MaxValue() - MinValue();
  if (range <= 0) return 0;
  return static_cast<int>((Progress() - MinValue()) * inner / range);
}

QSize TGaugeWidget::sizeHint() const {
  return {10 * fontMetrics().averageCharWidth(), fontMetrics().height() + 8};
}

void TGaugeWidget::Changed() {
  if (PercentDone() == mShownPercent && BarWidth() == mShownBar) return;
  update();
}

void TGaugeWidget::paintEvent(QPaintEvent*) {
  mShownPercent = PercentDone();
  mShownBar = BarWidth();

  QPainter painter(this);
  const QRect inner = rect().adjusted(1, 1, -1, -1);
  const QColor back = palette().color(QPalette::Base);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.fillRect(inner, back);
  const QRect bar(inner.left(), inner.top(), mShownBar, inner.height());
  painter.fillRect(bar, mForeColor);

  // The text reads in the bar's colour on the ground and in the ground's colour on the bar.
  const QString text = QString::number(mShownPercent) + QLatin1Char('%');
  painter.setFont(font());
  painter.setClipRect(inner.adjusted(mShownBar, 0, 0, 0));
  painter.setPen(mForeColor);
  painter.drawText(inner, Qt::AlignCenter, text);
  painter.setClipRect(bar);
  painter.setPen(back);
  painter.drawText(inner, Qt::AlignCenter, text);
}

}  // namespace morlint
