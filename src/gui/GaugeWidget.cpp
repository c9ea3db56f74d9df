#include "gui/GaugeWidget.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "gui/ListColours.h"

namespace morlint {

TGaugeWidget::TGaugeWidget(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGaugeWidget::SetForeColor(const QColor& color) {
  mForeColor = color;
  update();
}

void TGaugeWidget::SetProgress(std::uint64_t done, std::uint64_t total) {
  mDone = std::min(done, total);
  mTotal = total;
  // The copier reports every block: paint only what shows a change.
  if (PercentDone() != mShownPercent || BarWidth() != mShownBar) update();
}

void TGaugeWidget::Fill() {
  const std::uint64_t total = std::max<std::uint64_t>(mTotal, 1);
  SetProgress(total, total);
}

std::int64_t TGaugeWidget::Scaled(std::int64_t scale) const {
  if (mTotal == 0) return 0;
  // Bytes times pixels stay far below 64 bits for any file there is.
  return static_cast<std::int64_t>(mDone * static_cast<std::uint64_t>(scale) / mTotal);
}

int TGaugeWidget::PercentDone() const { return static_cast<int>(Scaled(100)); }

int TGaugeWidget::BarWidth() const { return static_cast<int>(Scaled(std::max(0, width() - 2))); }

// On a light ground the bar's blue as it always was; a dark theme's highlight
// may be too dark to read on its ground, so the ground's own text is used.
QColor TGaugeWidget::TextOnGround() const {
  return IsDarkPalette(palette()) ? palette().color(QPalette::Text) : mForeColor;
}

QColor TGaugeWidget::TextOnBar() const { return InkOn(mForeColor); }

QSize TGaugeWidget::sizeHint() const {
  return {10 * fontMetrics().averageCharWidth(), fontMetrics().height() + 8};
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

  const QString text = QString::number(mShownPercent) + QLatin1Char('%');
  painter.setFont(font());
  painter.setClipRect(inner.adjusted(mShownBar, 0, 0, 0));
  painter.setPen(TextOnGround());
  painter.drawText(inner, Qt::AlignCenter, text);
  painter.setClipRect(bar);
  painter.setPen(TextOnBar());
  painter.drawText(inner, Qt::AlignCenter, text);
}

}  // namespace morlint
