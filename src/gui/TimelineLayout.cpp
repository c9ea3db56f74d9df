#include "gui/TimelineLayout.h"

#include <algorithm>

namespace morlint {

double TTimelineLayout::X(double seconds) const {
  return Area.left() + (seconds - StartSeconds) / (EndSeconds - StartSeconds) * Area.width();
}

double TTimelineLayout::Seconds(double x) const {
  return StartSeconds + (x - Area.left()) / Area.width() * (EndSeconds - StartSeconds);
}

TTimelineLayout LayOutTimeline(const std::vector<std::optional<TTimeSpan>>& spans,
                               const TSeamList& seams, const QRectF& area, double laneHeight,
                               double laneGap) {
  TTimelineLayout layout;
  layout.Area = area;
  bool any = false;
  for (const std::optional<TTimeSpan>& span : spans) {
    if (!span) continue;
    layout.StartSeconds = any ? std::min(layout.StartSeconds, span->First) : span->First;
    layout.EndSeconds = any ? std::max(layout.EndSeconds, span->Last) : span->Last;
    any = true;
  }
  if (!any) return layout;
  // One part of no length still gets an axis.
  if (layout.EndSeconds <= layout.StartSeconds) layout.EndSeconds = layout.StartSeconds + 1;

  const auto laneTop = [&](std::size_t part) {
    return area.top() + static_cast<double>(part % 2) * (laneHeight + laneGap);
  };
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (!spans[i]) continue;
    const double left = layout.X(spans[i]->First);
    const double right = std::max(layout.X(spans[i]->Last), left + 1);
    layout.Bars.append({static_cast<int>(i), QRectF(left, laneTop(i), right - left, laneHeight)});
  }

  const double top = area.top(), height = 2 * laneHeight + laneGap;
  for (std::size_t i = 0; i + 1 < spans.size(); ++i) {
    const std::optional<TTimeSpan>& earlier = spans[i];
    const std::optional<TTimeSpan>& later = spans[i + 1];
    if (!earlier || !later) continue;
    TTimelineSeam mark;
    mark.Before = static_cast<int>(i);
    if (i < seams.size()) mark.Seam = seams[i];
    const double endX = layout.X(earlier->Last), startX = layout.X(later->First);
    switch (mark.Seam.Kind) {
      case TSeamKind::OverlapAtGopHeader:
      case TSeamKind::OverlapAfterLastHeader:
        mark.X = endX;  // the earlier part is copied to its last header
        break;
      case TSeamKind::Gap:
        mark.X = (endX + startX) / 2;
        mark.Gap = QRectF(std::min(endX, startX), top, std::abs(startX - endX), height);
        mark.MissingSeconds = mark.Seam.MissingSeconds
                                  ? mark.Seam.MissingSeconds
                                  : std::optional<double>(later->First - earlier->Last);
        break;
      default:
        mark.X = startX;
    }
    if (later->First < earlier->Last) mark.Overlap = QRectF(startX, top, endX - startX, height);
    const double reach = std::max(laneHeight / 2, mark.Gap.width() / 2);
    mark.HitRect = QRectF(mark.X - reach, top, 2 * reach, height);
    layout.Seams.append(mark);
  }
  return layout;
}

}  // namespace morlint
