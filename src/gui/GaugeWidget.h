#pragma once
// The progress gauge: a horizontal bar with a single border on the palette's
// ground and the percentage in its middle.

#include <QColor>
#include <QWidget>
#include <cstdint>

namespace morlint {

class TGaugeWidget : public QWidget {
  Q_OBJECT

 public:
  explicit TGaugeWidget(QWidget* parent = nullptr);

  void SetForeColor(const QColor& color);
  // How far the command is, as the core reports it; `done` is kept at most
  // `total`, and a total of 0 (unknown) shows nothing done.
  void SetProgress(std::uint64_t done, std::uint64_t total);
  // Back to nothing done, of the same total.
  void Reset() { SetProgress(0, mTotal); }
  // The whole bar and 100 %, also when the total is unknown.
  void Fill();
  std::uint64_t Done() const { return mDone; }
  std::uint64_t Total() const { return mTotal; }
  // Whole percent done; 0 when the total is unknown.
  int PercentDone() const;
  // Width in pixels of the bar inside the border.
  int BarWidth() const;
  // The percentage's colour on the ground and on the bar: each reads on its own.
  QColor TextOnGround() const;
  QColor TextOnBar() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The fraction done, times `scale`.
  std::int64_t Scaled(std::int64_t scale) const;

  QColor mForeColor = Qt::black;
  std::uint64_t mDone = 0;
  std::uint64_t mTotal = 0;
  // What the last paint showed; the copier changes the progress every block.
  int mShownPercent = -1;
  int mShownBar = -1;
};

}  // namespace morlint
