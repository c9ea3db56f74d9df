#pragma once
// The picture of the parts: each part a bar on one time axis, overlaps shaded,
// each seam marked by its kind and, after a join, by its proof, a gap in red
// with its missing time. Hovering a bar or a seam shows its numbers.

#include <QWidget>
#include <vector>

#include "core/model/Seam.h"
#include "core/model/Sources.h"
#include "gui/TimelineLayout.h"

namespace morlint {

// One seam in words: the pair, its kind, its proof and the time that overlaps
// or is missing; the tooltip and the seam list show the same.
struct TSeamRow {
  QString Pair;   // the parts' numbers, as the bars show them
  QString Names;  // the parts' names
  QString Kind;
  QString Proof;
  QString Time;  // empty where the parts neither overlap nor leave a gap
};

// The row as lines, for a tooltip.
QString SeamRowText(const TSeamRow& row);

class TTimelineStrip : public QWidget {
  Q_OBJECT

 public:
  explicit TTimelineStrip(QWidget* parent = nullptr);

  // The parts in list order, with the seams the list shows before a join.
  void SetParts(const TSourceList& sources, const TSeamList& seams);
  // The seams as the join has found and proven them.
  void SetSeams(const TSeamList& seams);
  const TSeamList& Seams() const { return mSeams; }

  // Where everything is at the strip's present size.
  TTimelineLayout Layout() const;
  // The text shown when the pointer rests at `point`; empty over nothing.
  QString ToolTipAt(QPoint point) const;
  // Every seam the strip marks, in list order.
  QList<TSeamRow> SeamRows() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // The parts or the seams have changed.
  void SeamsChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  struct TPart {
    QString Name;
    QString FirstTimecode;
    QString LastTimecode;
  };

  double LaneHeight() const;
  TSeamRow RowOf(const TTimelineSeam& seam) const;
  QString SeamText(const TTimelineSeam& seam) const;
  void PaintAxis(QPainter& painter, const TTimelineLayout& layout) const;
  void PaintSeam(QPainter& painter, const TTimelineSeam& seam) const;

  std::vector<TPart> mParts;
  std::vector<std::optional<TTimeSpan>> mSpans;
  TSeamList mSeams;
};

}  // namespace morlint
