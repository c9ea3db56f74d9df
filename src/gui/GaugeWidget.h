#pragma once
// The progress gauge: a horizontal bar with a single border on a white ground and
// the percentage in its middle.

#include <QColor>
#include <QWidget>

#include "Gauge.h"

class TGaugeWidget : public QWidget, public TGauge {
  Q_OBJECT

 public:
  explicit TGaugeWidget(QWidget* parent = nullptr);

  QColor ForeColor() const { return FForeColor; }
  void SetForeColor(const QColor& color);
  QColor BackColor() const { return FBackColor; }
  // Width in pixels of the bar inside the border.
  int BarWidth() const;

 protected:
  void Changed() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor FForeColor = Qt::black;
  QColor FBackColor = Qt::white;
  // What the last paint showed; the copier changes the progress every block.
  int ShownPercent = -1;
  int ShownBar = -1;
};
