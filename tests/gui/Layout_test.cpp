// The window resized: the list and the log grow, the buttons stay; long paths
// in the list keep their file name in sight and show whole as a tooltip.

#include <QDir>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include "WindowKit.h"
#include "gui/GaugeWidget.h"
#include "gui/PathElide.h"

using namespace morlint;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The client size of the form, the smallest the window may be.
const QSize FormSize(549, 338);

void ResizeTo(TMainWindow& window, QSize size) {
  window.resize(size);
  QCoreApplication::processEvents();
}

// The cell as the grid shows it.
QImage CellPicture(TStringGrid* grid, int col, int row) {
  const QRect cell = grid->CellRect(col, row);
  return grid->viewport()->grab(cell).toImage().convertToFormat(QImage::Format_RGB32);
}

// What the cell shows when it holds `text` drawn from the left on `ground`.
QImage ExpectedCell(TStringGrid* grid, int col, int row, const QString& text,
                    const QColor& ground) {
  const QRect cell = grid->CellRect(col, row);
  QImage image(cell.size(), QImage::Format_RGB32);
  image.fill(ground);
  QPainter painter(&image);
  painter.setFont(grid->font());
  painter.setPen(QColor(0, 0, 255));
  painter.drawText(2, 2 + QFontMetrics(grid->font()).ascent(), text);
  return image;
}

}  // namespace

class TLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void ControlsFollowTheSize_data();
  void ControlsFollowTheSize();
  void FormSizeIsTheSmallest();
  void PathColumnKeepsTheExtraWidthWithAScrollBar();
  void ElidePathKeepsTheFileName_data();
  void ElidePathKeepsTheFileName();
  void LongPathShowsItsFileNameAndWholeAsTooltip();
};

void TLayoutTest::ControlsFollowTheSize_data() {
  QTest::addColumn<QSize>("size");
  QTest::newRow("form size") << FormSize;
  QTest::newRow("wider") << QSize(900, 338);
  QTest::newRow("taller") << QSize(549, 700);
  QTest::newRow("both") << QSize(1000, 640);
}

void TLayoutTest::ControlsFollowTheSize() {
  QFETCH(QSize, size);
  TWindowKit kit;
  ResizeTo(kit.Window, size);
  QCOMPARE(kit.Window.size(), size);
  const int dx = size.width() - FormSize.width(), dy = size.height() - FormSize.height();
  const QList<std::pair<QWidget*, QRect>> expected = {
      {kit.Window.AddButton, {8, 8, 75, 25}},
      {kit.Window.RemoveButton, {8, 36, 75, 25}},
      {kit.Window.SourceGrid, {88, 8, 457 + dx, 84}},
      {kit.Window.UpperBevel, {0, 97, 549 + dx, 3}},
      {kit.Window.TargetButton, {8, 104, 75, 25}},
      {kit.Window.TargetEdit, {88, 106, 457 + dx, 21}},
      {kit.Window.LowerBevel, {0, 135, 549 + dx, 3}},
      {kit.Window.JoinButton, {8, 144, 75, 25}},
      {kit.Window.ProgressGauge, {88, 144, 457 + dx, 25}},
      {kit.Window.LogPane, {0, 176, 545 + dx, 153 + dy}},
  };
  for (const auto& [control, geometry] : expected)
    QVERIFY2(control->geometry() == geometry, qPrintable(control->objectName()));
  QCOMPARE(kit.Window.SourceGrid->ColWidth(0), 290 + dx);  // the path column takes it all
  QCOMPARE(kit.Window.SourceGrid->ColWidth(1), 80);
  QCOMPARE(kit.Window.SourceGrid->ColWidth(2), 80);
  QVERIFY(!kit.Window.SourceGrid->horizontalScrollBar()->isVisible());

  // Back to the form's size, everything is where the form put it.
  ResizeTo(kit.Window, FormSize);
  QCOMPARE(kit.Window.LogPane->geometry(), QRect(0, 176, 545, 153));
  QCOMPARE(kit.Window.SourceGrid->ColWidth(0), 290);
}

void TLayoutTest::FormSizeIsTheSmallest() {
  TWindowKit kit;
  QCOMPARE(kit.Window.size(), FormSize);  // the start size
  QCOMPARE(kit.Window.minimumSize(), FormSize);
  ResizeTo(kit.Window, QSize(300, 200));
  QCOMPARE(kit.Window.size(), FormSize);
  QCOMPARE(kit.Window.LogPane->geometry(), QRect(0, 176, 545, 153));
}

void TLayoutTest::PathColumnKeepsTheExtraWidthWithAScrollBar() {
  TWindowKit kit;
  ResizeTo(kit.Window, QSize(749, 338));
  for (int n = 0; n < 5; ++n) kit.Add(kit.Part(n));
  QCOMPARE(kit.Window.SourceGrid->ColWidth(0), 273 + 200);
  QTRY_VERIFY(kit.Window.SourceGrid->verticalScrollBar()->isVisible());
  QVERIFY(!kit.Window.SourceGrid->horizontalScrollBar()->isVisible());
  ResizeTo(kit.Window, FormSize);
  QCOMPARE(kit.Window.SourceGrid->ColWidth(0), 273);
}

void TLayoutTest::ElidePathKeepsTheFileName_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<int>("width");      // in average characters
  QTest::addColumn<QString>("shown");  // a pattern: "" is the path itself, "…" the cut
  QTest::newRow("fits") << "/home/anna/teil1.mpg" << 40 << "";
  QTest::newRow("long folder") << "/home/anna/Videos/Sommer in der Toskana 2023/DVD/teil1.mpg" << 30
                               << "/h…/teil1.mpg";
  QTest::newRow("no folder") << "ein-sehr-langer-dateiname-ohne-ordner.mpg" << 20 << "e….mpg";
  QTest::newRow("long name") << "/a/ein-sehr-langer-dateiname-fuer-die-zelle.mpg" << 20 << "/….mpg";
}

void TLayoutTest::ElidePathKeepsTheFileName() {
  QFETCH(QString, path);
  QFETCH(int, width);
  QFETCH(QString, shown);
  const QFontMetrics metrics(QFont(QStringLiteral("Sans Serif"), 9));
  const int pixels = width * metrics.averageCharWidth();
  const QString elided = ElidePath(path, metrics, pixels);
  QVERIFY2(metrics.horizontalAdvance(elided) <= pixels, qPrintable(elided));
  if (shown.isEmpty()) {
    QCOMPARE(elided, path);
    return;
  }
  const QString head = shown.section(QStringLiteral("…"), 0, 0);
  const QString tail = shown.section(QStringLiteral("…"), 1);
  QVERIFY2(elided.contains(QStringLiteral("…")), qPrintable(elided));
  QVERIFY2(elided.startsWith(head) && elided.endsWith(tail), qPrintable(elided));
  QVERIFY2(elided.size() > shown.size(), qPrintable(elided));  // as much as fits, not the least
}

void TLayoutTest::LongPathShowsItsFileNameAndWholeAsTooltip() {
  TWindowKit kit;
  const QString folder =
      Q(kit.Dir.Path()) +
      "/Aufnahmen vom Sommerurlaub in der Toskana 2023/DVD-Sicherung vom Rekorder";
  QVERIFY(QDir().mkpath(folder));
  const std::string path = kit.Stream(
      (folder.mid(Q(kit.Dir.Path()).size() + 1) + "/Toskana 2023 Teil 1.mpg").toStdString(), 20000,
      {{0, "00:00:00.00"}, {10000, "00:00:15.00"}});
  kit.Add(path);
  kit.Window.AddButton->setFocus();  // no focus frame in the picture
  TStringGrid* grid = kit.Window.SourceGrid;
  QCOMPARE(grid->Cell(0, 0), Q(path));  // the cell holds the whole path
  QCOMPARE(grid->CellToolTip(0, 0), Q(path));
  QCOMPARE(grid->CellToolTip(0, 1), QString());

  const QFontMetrics metrics(grid->font());
  for (const QSize size : {FormSize, QSize(800, 338), QSize(1400, 338)}) {
    ResizeTo(kit.Window, size);
    const int width = grid->CellRect(0, 0).width() - 4;
    const QString shown = ElidePath(Q(path), metrics, width);
    QVERIFY(shown.endsWith("/Toskana 2023 Teil 1.mpg"));
    QCOMPARE(shown == Q(path), metrics.horizontalAdvance(Q(path)) <= width);
    QVERIFY2(CellPicture(grid, 0, 0) == ExpectedCell(grid, 0, 0, shown, QColor(255, 255, 192)),
             qPrintable(shown));
  }

  // Resting on the cell shows the whole path.
  ResizeTo(kit.Window, FormSize);
  const QPoint point = grid->CellRect(0, 0).center();
  QHelpEvent help(QEvent::ToolTip, point, grid->viewport()->mapToGlobal(point));
  QCoreApplication::sendEvent(grid->viewport(), &help);
  QCOMPARE(QToolTip::text(), Q(path));
  QToolTip::hideText();
}

QTEST_MAIN(TLayoutTest)
#include "Layout_test.moc"
