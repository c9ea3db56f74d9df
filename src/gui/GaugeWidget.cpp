#include "GaugeWidget.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

TGaugeWidget::TGaugeWidget(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGaugeWidget::SetForeColor(const QColor& color) {
  FForeColor = color;
  update();
}

int TGaugeWidget::BarWidth() const {
  const std::int64_t inner = std::max(0, width() - 2);
  const std::int64_t range = MaxValue() - MinValue();
  if (range <= 0) return 0;
  return static_cast<int>((Progress() - MinValue()) * inner / range);
}

void TGaugeWidget::Changed() {
  if (PercentDone() == ShownPercent && BarWidth() == ShownBar) return;
  update();
}

void TGaugeWidget::paintEvent(QPaintEvent*) {
  ShownPercent = PercentDone();
  ShownBar = BarWidth();

  QPainter painter(this);
  const QRect inner = rect().adjusted(1, 1, -1, -1);
  painter.setPen(Qt::black);
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.fillRect(inner, FBackColor);
  const QRect bar(inner.left(), inner.top(), ShownBar, inner.height());
  painter.fillRect(bar, FForeColor);

  // The text reads in the bar's colour on the ground and in the ground's colour on the bar.
  const QString text = QString::number(ShownPercent) + QLatin1Char('%');
  painter.setFont(font());
  painter.setClipRect(inner.adjusted(ShownBar, 0, 0, 0));
  painter.setPen(FForeColor);
  painter.drawText(inner, Qt::AlignCenter, text);
  painter.setClipRect(bar);
  painter.setPen(FBackColor);
  painter.drawText(inner, Qt::AlignCenter, text);
}
