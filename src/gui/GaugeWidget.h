#pragma once
// The progress gauge: a horizontal bar with a single border on the palette's
// ground and the percentage in its middle.

#include <QColor>
#include <QWidget>

#include "core/host/Gauge.h"

namespace morlint {

class TGaugeWidget : public QWidget, public TGauge {
  Q_OBJECT

 public:
  explicit TGaugeWidget(QWidget* parent = nullptr);

  void SetForeColor(const QColor& color);
  // All three at once, as the worker's gauge hands them over (min <= max).
  void SetValues(std::int64_t min, std::int64_t max, std::int64_t progress);
  // The whole bar and 100 %, also when minimum and maximum are equal.
  void Fill();
  // Width in pixels of the bar inside the border.
  int BarWidth() const;
  QSize sizeHint() const override;

 protected:
  void Changed() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor mForeColor = Qt::black;
  // What the last paint showed; the copier changes the progress every block.
  int mShownPercent = -1;
  int mShownBar = -1;
};

}  // namespace morlint
