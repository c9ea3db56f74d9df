// The picture of the parts: where its bars and seams lie, as values, and the
// seams it shows before and after a join.

#include <QHelpEvent>
#include <QToolTip>

#include "WindowKit.h"
#include "gui/TimelineLayout.h"
#include "gui/TimelineStrip.h"

using namespace morlint;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// An axis of 100 pixels from x = 0: one pixel per second over 0 .. 100 s.
const QRectF Area(0, 10, 100, 50);
constexpr double Lane = 20, LaneGap = 10;

TSeam Seam(TSeamKind kind, TSeamProof proof = TSeamProof::NotJoined) {
  TSeam seam;
  seam.Kind = kind;
  seam.Proof = proof;
  return seam;
}

}  // namespace

class TTimelineTest : public QObject {
  Q_OBJECT

 private slots:
  void BarsLieOnOneAxisOnAlternatingLanes();
  void SeamsAreMarkedByTheirKind_data();
  void SeamsAreMarkedByTheirKind();
  void PartsWithoutTimecodesHaveNoBarAndNoSeam();
  void TheListsSeamsShowBeforeAndTheJoinsAfter();
  void AnUnprovenSeamShowsAsUnproven();
  void HoveringShowsTheNumbers();
};

void TTimelineTest::BarsLieOnOneAxisOnAlternatingLanes() {
  const TTimelineLayout layout = LayOutTimeline(
      {TTimeSpan{0, 40}, TTimeSpan{30, 70}, TTimeSpan{60, 100}}, {}, Area, Lane, LaneGap);
  QCOMPARE(layout.StartSeconds, 0.0);
  QCOMPARE(layout.EndSeconds, 100.0);
  QCOMPARE(layout.Bars.size(), 3);
  QCOMPARE(layout.Bars[0].Rect, QRectF(0, 10, 40, 20));
  QCOMPARE(layout.Bars[1].Rect, QRectF(30, 40, 40, 20));  // the second lane
  QCOMPARE(layout.Bars[2].Rect, QRectF(60, 10, 40, 20));
  // The axis starts at the first part, wherever the film's time codes start.
  const TTimelineLayout late =
      LayOutTimeline({TTimeSpan{3600, 3650}, TTimeSpan{3640, 3700}}, {}, Area, Lane, LaneGap);
  QCOMPARE(late.Bars[0].Rect.left(), 0.0);
  QCOMPARE(late.Bars[1].Rect.right(), 100.0);
  QCOMPARE(late.Seconds(late.X(3641)), 3641.0);
}

void TTimelineTest::SeamsAreMarkedByTheirKind_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<double>(
      "laterFirst");              // the earlier part spans 0 .. 50 s, the later ends at 100
  QTest::addColumn<double>("x");  // the seam's mark
  QTest::addColumn<QRectF>("overlap");
  QTest::addColumn<QRectF>("gap");
  QTest::addColumn<double>("missing");  // -1 for none
  QTest::newRow("overlap at a GOP header") << int(TSeamKind::OverlapAtGopHeader) << 40.0 << 50.0
                                           << QRectF(40, 10, 10, 50) << QRectF() << -1.0;
  QTest::newRow("overlap after the last header")
      << int(TSeamKind::OverlapAfterLastHeader) << 45.0 << 50.0 << QRectF(45, 10, 5, 50) << QRectF()
      << -1.0;
  QTest::newRow("follows on") << int(TSeamKind::FollowsOn) << 50.0 << 50.0 << QRectF() << QRectF()
                              << -1.0;
  QTest::newRow("gap") << int(TSeamKind::Gap) << 62.0 << 56.0 << QRectF() << QRectF(50, 10, 12, 50)
                       << 12.0;
}

void TTimelineTest::SeamsAreMarkedByTheirKind() {
  QFETCH(int, kind);
  QFETCH(double, laterFirst);
  QFETCH(double, x);
  QFETCH(QRectF, overlap);
  QFETCH(QRectF, gap);
  QFETCH(double, missing);
  const TSeamList seams = {Seam(TSeamKind(kind), TSeamProof::Proven)};
  const TTimelineLayout layout =
      LayOutTimeline({TTimeSpan{0, 50}, TTimeSpan{laterFirst, 100}}, seams, Area, Lane, LaneGap);
  QCOMPARE(layout.Seams.size(), 1);
  const TTimelineSeam& seam = layout.Seams[0];
  QCOMPARE(seam.Before, 0);
  QCOMPARE(int(seam.Seam.Kind), kind);
  QCOMPARE(seam.Seam.Proof, TSeamProof::Proven);
  QCOMPARE(seam.X, x);
  QCOMPARE(seam.Overlap, overlap);
  QCOMPARE(seam.Gap, gap);
  QCOMPARE(seam.MissingSeconds.value_or(-1), missing);
  QVERIFY(seam.HitRect.contains(QPointF(x, 30)));

  // The core's missing time wins over the time codes'.
  if (TSeamKind(kind) == TSeamKind::Gap) {
    TSeamList told = seams;
    told[0].MissingSeconds = 11.5;
    const TTimelineLayout own =
        LayOutTimeline({TTimeSpan{0, 50}, TTimeSpan{laterFirst, 100}}, told, Area, Lane, LaneGap);
    QCOMPARE(own.Seams[0].MissingSeconds.value_or(-1), 11.5);
  }
}

void TTimelineTest::PartsWithoutTimecodesHaveNoBarAndNoSeam() {
  const TTimelineLayout layout =
      LayOutTimeline({TTimeSpan{0, 50}, std::nullopt, TTimeSpan{40, 90}}, {}, Area, Lane, LaneGap);
  QCOMPARE(layout.Bars.size(), 2);
  QCOMPARE(layout.Bars[1].Part, 2);
  QCOMPARE(layout.Seams.size(), 0);
  QCOMPARE(LayOutTimeline({}, {}, Area, Lane, LaneGap).Bars.size(), 0);
  QCOMPARE(LayOutTimeline({std::nullopt}, {}, Area, Lane, LaneGap).Bars.size(), 0);
}

void TTimelineTest::TheListsSeamsShowBeforeAndTheJoinsAfter() {
  TWindowKit kit;
  kit.Add(kit.PartA());
  QCOMPARE(kit.Window.Timeline->Layout().Bars.size(), 1);
  QCOMPARE(kit.Window.Timeline->Seams().size(), std::size_t(0));
  kit.Add(kit.PartB());
  // Before the join: the time codes overlap, nothing is proven yet.
  QCOMPARE(kit.Window.Timeline->Seams().size(), std::size_t(1));
  QCOMPARE(kit.Window.Timeline->Seams()[0].Kind, TSeamKind::OverlapAtGopHeader);
  QCOMPARE(kit.Window.Timeline->Seams()[0].Proof, TSeamProof::NotJoined);
  kit.SetTarget(kit.Dir.File("film.mpg"));
  kit.Join();
  QCOMPARE(kit.Window.Timeline->Seams().size(), std::size_t(1));
  QCOMPARE(kit.Window.Timeline->Seams()[0].Proof, TSeamProof::Proven);
  // A new list is not joined yet.
  kit.Add(kit.Stream("c.mpg", 30000, {{0, "00:01:00.00"}, {20000, "00:01:20.00"}}));
  const TSeamList seams = kit.Window.Timeline->Seams();
  QCOMPARE(seams.size(), std::size_t(2));
  QCOMPARE(seams[0].Proof, TSeamProof::NotJoined);
  QCOMPARE(seams[1].Kind, TSeamKind::Gap);
  const TTimelineLayout layout = kit.Window.Timeline->Layout();
  // The core's missing time: the step beyond the largest step in the part before.
  QVERIFY(seams[1].MissingSeconds.has_value());
  QCOMPARE(layout.Seams[1].MissingSeconds.value_or(-1), *seams[1].MissingSeconds);
  QVERIFY(!layout.Seams[1].Gap.isEmpty());
}

void TTimelineTest::AnUnprovenSeamShowsAsUnproven() {
  TWindowKit kit;
  kit.Add(kit.Stream("a.mpg", 30000, {{0, "00:00:00.00"}, {20000, "00:00:20.00"}}, 1));
  kit.Add(kit.Stream("b.mpg", 30000,
                     {{0, "00:00:10.00"}, {10000, "00:00:20.00"}, {25000, "00:00:30.00"}}, 2));
  kit.SetTarget(kit.Dir.File("out.mpg"));
  kit.Join();
  QCOMPARE(kit.Window.Timeline->Seams().size(), std::size_t(1));
  QCOMPARE(kit.Window.Timeline->Seams()[0].Proof, TSeamProof::Unproven);
  const TTimelineSeam seam = kit.Window.Timeline->Layout().Seams[0];
  QVERIFY(!seam.Overlap.isEmpty());
  QVERIFY(
      kit.Window.Timeline->ToolTipAt(seam.HitRect.center().toPoint()).contains("Nicht bewiesen"));
}

void TTimelineTest::HoveringShowsTheNumbers() {
  TWindowKit kit;
  const std::string a = kit.Stream("a.mpg", 30000, {{0, "00:00:00.00"}, {20000, "00:00:20.00"}});
  // 40 s after a's last time code, whose GOPs are 20 s long: 20 s are missing.
  const std::string c = kit.Stream("c.mpg", 30000, {{0, "00:01:00.00"}, {20000, "00:01:20.00"}});
  kit.AddFiles({Q(a), Q(c)});
  TTimelineStrip* strip = kit.Window.Timeline;
  const TTimelineLayout layout = strip->Layout();
  QCOMPARE(layout.Bars.size(), 2);
  const QString bar = strip->ToolTipAt(layout.Bars[0].Rect.center().toPoint() + QPoint(-20, 0));
  QVERIFY2(bar.contains(Q(a)) && bar.contains("00:00:00.00") && bar.contains("00:00:20.00"),
           qPrintable(bar));
  const QString gap = strip->ToolTipAt(layout.Seams[0].HitRect.center().toPoint());
  QVERIFY2(gap.contains("Lücke") && gap.contains(QLocale().toString(20.0, 'f', 1)),
           qPrintable(gap));
  QCOMPARE(strip->ToolTipAt(QPoint(1, strip->height() - 1)), QString());

  // The platform's tooltip event shows the same text.
  const QPoint point = layout.Seams[0].HitRect.center().toPoint();
  QHelpEvent help(QEvent::ToolTip, point, strip->mapToGlobal(point));
  QCoreApplication::sendEvent(strip, &help);
  QCOMPARE(QToolTip::text(), gap);
  QToolTip::hideText();
}

QTEST_MAIN(TTimelineTest)
#include "Timeline_test.moc"
