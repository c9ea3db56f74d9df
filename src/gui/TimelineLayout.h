#pragma once
// Where the picture of the parts puts each bar and each seam: one time axis,
// the parts in list order on two alternating lanes so that an overlap shows
// between them. Made from the parts' time spans and the core's seams only.

#include <QList>
#include <QRectF>
#include <optional>
#include <vector>

#include "core/model/Seam.h"
#include "core/model/TimeSpan.h"

namespace morlint {

struct TTimelineBar {
  int Part = 0;  // its row in the list
  QRectF Rect;
};

struct TTimelineSeam {
  int Before = 0;  // the seam between the part at Before and the one after it
  TSeam Seam;
  double X = 0;    // its mark: where the later part takes over
  QRectF Overlap;  // the time both bars cover; empty when they do not overlap
  QRectF Gap;      // the time no bar covers; empty but for a gap
  // A gap's missing time: the core's where it knows it, else between the time codes.
  std::optional<double> MissingSeconds;
  QRectF HitRect;  // where hovering shows its numbers
};

struct TTimelineLayout {
  double StartSeconds = 0;  // the axis, at Area's left and right edge
  double EndSeconds = 0;
  QRectF Area;
  QList<TTimelineBar> Bars;  // parts without a span have none
  QList<TTimelineSeam> Seams;

  double X(double seconds) const;
  double Seconds(double x) const;
};

// `spans` holds one entry per part in list order, `seams` one per pair
// (missing ones are taken as unknown). Bars are `laneHeight` high, on two
// lanes with `laneGap` between them, inside `area`.
TTimelineLayout LayOutTimeline(const std::vector<std::optional<TTimeSpan>>& spans,
                               const TSeamList& seams, const QRectF& area, double laneHeight,
                               double laneGap);

}  // namespace morlint
