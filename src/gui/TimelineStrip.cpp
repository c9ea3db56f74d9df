#include "gui/TimelineStrip.h"

#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <cmath>

#include "core/text/TimecodeText.h"
#include "gui/FileNames.h"
#include "gui/ListColours.h"

namespace morlint {

namespace {

// Seam colours that read on a light and on a dark ground alike.
QColor ProvenColour(bool dark) { return dark ? QColor(102, 187, 106) : QColor(46, 125, 50); }
QColor UnprovenColour(bool dark) { return dark ? QColor(255, 167, 38) : QColor(230, 81, 0); }
QColor GapColour(bool dark) { return dark ? QColor(239, 83, 80) : QColor(198, 40, 40); }

QString Clock(double seconds) {
  const long long whole = std::llround(std::max(0.0, seconds));
  return QStringLiteral("%1:%2:%3")
      .arg(whole / 3600, 2, 10, QLatin1Char('0'))
      .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString SecondsText(double seconds) { return QLocale().toString(seconds, 'f', 1); }

// A step for the axis's marks that leaves room for `fit` labels.
double AxisStep(double length, int fit) {
  static constexpr double Steps[] = {1,   2,   5,    10,   15,   30,    60,    120,  300,
                                     600, 900, 1800, 3600, 7200, 14400, 28800, 86400};
  for (const double step : Steps)
    if (length / step <= fit) return step;
  return Steps[std::size(Steps) - 1];
}

}  // namespace

TTimelineStrip::TTimelineStrip(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TTimelineStrip::SetParts(const TSourceList& sources, const TSeamList& seams) {
  mParts.clear();
  mSpans.clear();
  for (const TSourceEntry& entry : sources) {
    mParts.push_back({ShownText(entry.FileName), ShownText(FirstTimecodeText(entry)),
                      ShownText(LastTimecodeText(entry))});
    mSpans.push_back(PartTimeSpan(entry));
  }
  mSeams = seams;
  update();
  emit SeamsChanged();
}

void TTimelineStrip::SetSeams(const TSeamList& seams) {
  mSeams = seams;
  update();
  emit SeamsChanged();
}

double TTimelineStrip::LaneHeight() const { return fontMetrics().height() * 1.2; }

TTimelineLayout TTimelineStrip::Layout() const {
  const double margin = fontMetrics().averageCharWidth();
  const QRectF area(margin, margin / 2, std::max(1.0, width() - 2 * margin),
                    2 * LaneHeight() + LaneHeight() / 3);
  return LayOutTimeline(mSpans, mSeams, area, LaneHeight(), LaneHeight() / 3);
}

QSize TTimelineStrip::sizeHint() const {
  const QFontMetrics metrics = fontMetrics();
  // Two lanes, then the axis with its labels.
  const int height = static_cast<int>(std::ceil(2 * LaneHeight() + LaneHeight() / 3)) +
                     metrics.height() + metrics.height() / 2 + metrics.averageCharWidth();
  return {40 * metrics.averageCharWidth(), height};
}

QSize TTimelineStrip::minimumSizeHint() const {
  return {10 * fontMetrics().averageCharWidth(), sizeHint().height()};
}

TSeamRow TTimelineStrip::RowOf(const TTimelineSeam& seam) const {
  const auto name = [&](int part) { return mParts[static_cast<std::size_t>(part)].Name; };
  TSeamRow row;
  row.Pair = tr("%1 → %2").arg(seam.Before + 1).arg(seam.Before + 2);
  row.Names = tr("%1 → %2").arg(name(seam.Before), name(seam.Before + 1));
  switch (seam.Seam.Kind) {
    case TSeamKind::OverlapAtGopHeader:
      row.Kind = tr("Überlappung an einem GOP-Header");
      break;
    case TSeamKind::OverlapAfterLastHeader:
      row.Kind = tr("Überlappung nach dem letzten GOP-Header");
      break;
    case TSeamKind::FollowsOn:
      row.Kind = tr("Schließt lückenlos an");
      break;
    case TSeamKind::Gap:
      row.Kind = tr("Lücke");
      row.Time = tr("%1 s fehlen").arg(SecondsText(seam.MissingSeconds.value_or(0)));
      break;
    case TSeamKind::Unknown:
      row.Kind = tr("Naht noch nicht bestimmt");
      break;
  }
  switch (seam.Seam.Proof) {
    case TSeamProof::NotJoined:
      row.Proof = tr("Noch nicht verbunden");
      break;
    case TSeamProof::Proven:
      row.Proof = seam.Seam.AgreeingPackets > 0
                      ? tr("Bewiesen: %1 Pakete von Bild und Ton stimmen überein")
                            .arg(seam.Seam.AgreeingPackets)
                  : seam.Seam.AgreeingBytes > 0
                      ? tr("Bewiesen: %1 Byte stimmen überein").arg(seam.Seam.AgreeingBytes)
                      : tr("Bewiesen");
      break;
    case TSeamProof::Unproven:
      row.Proof =
          seam.Seam.AgreeingBytes > 0
              ? tr("Nicht bewiesen: nur %1 Byte stimmen überein").arg(seam.Seam.AgreeingBytes)
              : tr("Nicht bewiesen");
      break;
  }
  // The time both parts cover, from their time codes.
  const std::optional<TTimeSpan>& earlier = mSpans[static_cast<std::size_t>(seam.Before)];
  const std::optional<TTimeSpan>& later = mSpans[static_cast<std::size_t>(seam.Before) + 1];
  if (!seam.Overlap.isEmpty() && earlier && later)
    row.Time = tr("Überlappung: %1 s").arg(SecondsText(earlier->Last - later->First));
  return row;
}

QString SeamRowText(const TSeamRow& row) {
  QStringList lines{row.Names, row.Kind, row.Proof};
  if (!row.Time.isEmpty()) lines << row.Time;
  return lines.join(QLatin1Char('\n'));
}

QString TTimelineStrip::SeamText(const TTimelineSeam& seam) const {
  return SeamRowText(RowOf(seam));
}

QList<TSeamRow> TTimelineStrip::SeamRows() const {
  QList<TSeamRow> rows;
  for (const TTimelineSeam& seam : Layout().Seams) rows << RowOf(seam);
  return rows;
}

QString TTimelineStrip::ToolTipAt(QPoint point) const {
  const TTimelineLayout layout = Layout();
  // A seam lies over the bars: it comes first.
  for (const TTimelineSeam& seam : layout.Seams)
    if (seam.HitRect.contains(point)) return SeamText(seam);
  for (const TTimelineBar& bar : layout.Bars)
    if (bar.Rect.contains(point)) {
      const TPart& part = mParts[static_cast<std::size_t>(bar.Part)];
      return part.Name + QLatin1Char('\n') + tr("Erster Timecode: %1").arg(part.FirstTimecode) +
             QLatin1Char('\n') + tr("Letzter Timecode: %1").arg(part.LastTimecode);
    }
  return {};
}

bool TTimelineStrip::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString text = ToolTipAt(help->pos());
    if (text.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), text, this);
    return true;
  }
  return QWidget::event(event);
}

void TTimelineStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPalette& colours = palette();
  const bool dark = IsDarkPalette(colours);
  const TTimelineLayout layout = Layout();
  const QColor ink = colours.color(QPalette::WindowText);
  const QColor highlight = colours.color(QPalette::Highlight);
  QColor barFill = highlight;
  barFill.setAlpha(dark ? 150 : 90);
  const double pen = std::max(1.0, fontMetrics().height() / 12.0);

  for (const TTimelineBar& bar : layout.Bars) {
    painter.setPen(QPen(highlight, pen));
    painter.setBrush(barFill);
    painter.drawRoundedRect(bar.Rect, pen * 2, pen * 2);
    // The part's number, where the bar leaves room for it.
    const QString number = QString::number(bar.Part + 1);
    if (bar.Rect.width() > fontMetrics().horizontalAdvance(number) + 2 * pen) {
      painter.setPen(ink);
      painter.drawText(bar.Rect, Qt::AlignCenter, number);
    }
  }
  for (const TTimelineSeam& seam : layout.Seams) {
    if (seam.Overlap.isEmpty()) continue;
    QColor shade = ink;
    shade.setAlpha(dark ? 110 : 90);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(shade, Qt::BDiagPattern));
    painter.drawRect(seam.Overlap);
  }
  for (const TTimelineSeam& seam : layout.Seams) PaintSeam(painter, seam);
  PaintAxis(painter, layout);
}

void TTimelineStrip::PaintSeam(QPainter& painter, const TTimelineSeam& seam) const {
  const bool dark = IsDarkPalette(palette());
  const double pen = std::max(1.0, fontMetrics().height() / 8.0);
  const QRectF& hit = seam.HitRect;
  if (seam.Seam.Kind == TSeamKind::Gap) {
    QColor fill = GapColour(dark);
    fill.setAlpha(70);
    painter.setPen(QPen(GapColour(dark), pen));
    painter.setBrush(fill);
    painter.drawRect(seam.Gap.adjusted(0, 0, 0, 0)
                         .united(QRectF(seam.X - pen, hit.top(), 2 * pen, hit.height())));
    painter.setPen(GapColour(dark));
    const QString missing = tr("−%1 s").arg(SecondsText(seam.MissingSeconds.value_or(0)));
    const double width = fontMetrics().horizontalAdvance(missing) + pen * 2;
    painter.drawText(QRectF(seam.X - width / 2, hit.top(), width, hit.height()), Qt::AlignCenter,
                     missing);
    return;
  }
  QColor colour = palette().color(QPalette::WindowText);
  if (seam.Seam.Proof == TSeamProof::Proven) colour = ProvenColour(dark);
  if (seam.Seam.Proof == TSeamProof::Unproven) colour = UnprovenColour(dark);
  // The kind by the line: solid at a GOP header, dashed after the last one,
  // dotted until it is known; a part that follows on gets a bracket.
  Qt::PenStyle style = Qt::SolidLine;
  if (seam.Seam.Kind == TSeamKind::OverlapAfterLastHeader) style = Qt::DashLine;
  if (seam.Seam.Kind == TSeamKind::Unknown) style = Qt::DotLine;
  painter.setPen(QPen(colour, pen, style, Qt::FlatCap));
  painter.drawLine(QPointF(seam.X, hit.top()), QPointF(seam.X, hit.bottom()));
  const double arm = hit.width() / 3;
  if (seam.Seam.Kind == TSeamKind::FollowsOn) {
    painter.setPen(QPen(colour, pen, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(seam.X - arm, hit.top()), QPointF(seam.X + arm, hit.top()));
    painter.drawLine(QPointF(seam.X - arm, hit.bottom()), QPointF(seam.X + arm, hit.bottom()));
  }
  // The proof in a badge on the line: a tick, or an exclamation mark.
  if (seam.Seam.Proof == TSeamProof::NotJoined) return;
  const double size = fontMetrics().height() * 0.9;
  const QRectF badge(seam.X - size / 2, hit.center().y() - size / 2, size, size);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawEllipse(badge);
  painter.setPen(QPen(palette().color(QPalette::Base), pen * 1.2, Qt::SolidLine, Qt::RoundCap));
  if (seam.Seam.Proof == TSeamProof::Proven) {
    QPainterPath tick;
    tick.moveTo(badge.left() + size * 0.25, badge.top() + size * 0.52);
    tick.lineTo(badge.left() + size * 0.43, badge.top() + size * 0.70);
    tick.lineTo(badge.left() + size * 0.75, badge.top() + size * 0.32);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
  } else {
    painter.drawLine(QPointF(badge.center().x(), badge.top() + size * 0.22),
                     QPointF(badge.center().x(), badge.top() + size * 0.58));
    painter.drawPoint(QPointF(badge.center().x(), badge.top() + size * 0.78));
  }
}

void TTimelineStrip::PaintAxis(QPainter& painter, const TTimelineLayout& layout) const {
  if (layout.Bars.isEmpty()) return;
  const QFontMetrics metrics = fontMetrics();
  const double y = layout.Area.bottom() + metrics.height() / 4.0;
  const QColor ink = palette().color(QPalette::WindowText);
  painter.setPen(QPen(ink, 1));
  painter.drawLine(QPointF(layout.Area.left(), y), QPointF(layout.Area.right(), y));
  const double labelWidth = metrics.horizontalAdvance(QStringLiteral("00:00:00")) * 1.6;
  const int fit = std::max(1, static_cast<int>(layout.Area.width() / labelWidth));
  const double step = AxisStep(layout.EndSeconds - layout.StartSeconds, fit);
  for (double at = std::ceil(layout.StartSeconds / step) * step; at <= layout.EndSeconds;
       at += step) {
    const double x = layout.X(at);
    painter.drawLine(QPointF(x, y), QPointF(x, y + metrics.height() / 4.0));
    const QString label = Clock(at);
    const double width = metrics.horizontalAdvance(label);
    const double left =
        std::clamp(x - width / 2, 0.0, std::max(0.0, static_cast<double>(this->width()) - width));
    painter.drawText(QPointF(left, y + metrics.height() / 4.0 + metrics.ascent()), label);
  }
}

}  // namespace morlint
