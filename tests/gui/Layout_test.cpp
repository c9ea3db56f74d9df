// Long paths in the list keep their file name in sight and show whole as a
// tooltip; the list's colours follow a light and a dark palette.

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QStyleOptionViewItem>
#include <QToolTip>

#include "WindowKit.h"
#include "gui/GaugeWidget.h"
#include "gui/ListColours.h"
#include "gui/PathDelegate.h"
#include "gui/PathElide.h"

using namespace morlint;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The text the list draws for a cell `width` pixels wide.
class TShownPath : public TPathDelegate {
 public:
  using TPathDelegate::TPathDelegate;
  // initStyleOption is where the delegate puts its shown text, so option.text is what a cell of
  // this width draws in the view's font.
  QString Shown(const QModelIndex& index, int width, const QWidget* view) const {
    QStyleOptionViewItem option;
    option.widget = view;
    option.fontMetrics = view->fontMetrics();
    option.rect = QRect(0, 0, width, 20);
    initStyleOption(&option, index);
    return option.text;
  }
};

// The contrast of two colours, after WCAG: 1 for the same, 21 for black on white.
double Contrast(const QColor& a, const QColor& b) {
  // Relative luminance: each channel is linearised and weighted, with green counting most.
  const auto luminance = [](const QColor& c) {
    const auto channel = [](double v) {
      // Channel values up to 0.03928 scale linearly; brighter ones follow the 2.4 power curve.
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  // Worked: white has luminance 1 and black 0, so (1+0.05)/(0+0.05) = 21, while equal colours give
  // 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Base and AlternateBase are equal here, so any difference between the list's rows must come from
// the window itself.
QPalette DarkPalette() {
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(45, 45, 45));
  dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
  dark.setColor(QPalette::Base, QColor(30, 30, 30));
  dark.setColor(QPalette::AlternateBase, QColor(30, 30, 30));
  dark.setColor(QPalette::Text, QColor(230, 230, 230));
  dark.setColor(QPalette::Button, QColor(50, 50, 50));
  dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
  dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
  dark.setColor(QPalette::HighlightedText, Qt::white);
  return dark;
}

}  // namespace

class TLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void ElidePathKeepsTheFileName_data();
  void ElidePathKeepsTheFileName();
  void LongPathShowsItsFileNameAndWholeAsTooltip();
  void LightPaletteKeepsTheRowColoursAndADarkOneGetsItsOwn();
};

void TLayoutTest::ElidePathKeepsTheFileName_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<int>("width");      // in average characters
  QTest::addColumn<QString>("shown");  // a pattern: "" is the path itself, "…" the cut
  // Worked rows: a path that fits comes back unchanged, and a long folder keeps a head and the
  // whole file name. With no folder, even the name is cut, keeping its start and its extension. At
  // ten characters the folder vanishes and the name stands alone, with no ellipsis.
  QTest::newRow("fits") << "/home/anna/teil1.mpg" << 40 << "";
  QTest::newRow("long folder") << "/home/anna/Videos/Sommer in der Toskana 2023/DVD/teil1.mpg" << 30
                               << "/h…/teil1.mpg";
  QTest::newRow("no folder") << "ein-sehr-langer-dateiname-ohne-ordner.mpg" << 20 << "e….mpg";
  QTest::newRow("long name") << "/a/ein-sehr-langer-dateiname-fuer-die-zelle.mpg" << 20 << "e….mpg";
  QTest::newRow("name alone") << "/tmp/morlint-test-ordner/teil1.mpg" << 10 << "teil1.mpg";
}

void TLayoutTest::ElidePathKeepsTheFileName() {
  QFETCH(QString, path);
  QFETCH(int, width);
  QFETCH(QString, shown);
  // A fixed font keeps the widths independent of the desktop's font.
  const QFontMetrics metrics(QFont(QStringLiteral("Sans Serif"), 9));
  // At 30 average characters, the limit is 30 times that width in pixels.
  const int pixels = width * metrics.averageCharWidth();
  const QString elided = ElidePath(path, metrics, pixels);
  // In every case the result stays within the width.
  QVERIFY2(metrics.horizontalAdvance(elided) <= pixels, qPrintable(elided));
  if (shown.isEmpty()) {
    QCOMPARE(elided, path);
    return;
  }
  if (!shown.contains(QStringLiteral("…"))) {
    QCOMPARE(elided, shown);
    return;
  }
  // The pattern "/h…/teil1.mpg" splits into the head "/h" and the tail "/teil1.mpg".
  const QString head = shown.section(QStringLiteral("…"), 0, 0);
  const QString tail = shown.section(QStringLiteral("…"), 1);
  QVERIFY2(elided.contains(QStringLiteral("…")), qPrintable(elided));
  QVERIFY2(elided.startsWith(head) && elided.endsWith(tail), qPrintable(elided));
  // The result must be longer than the pattern, so the elision keeps as much of the path as fits
  // rather than the least that matches.
  QVERIFY2(elided.size() > shown.size(), qPrintable(elided));  // as much as fits, not the least
}

void TLayoutTest::LongPathShowsItsFileNameAndWholeAsTooltip() {
  TWindowKit kit;
  // The two nested folders make the path far wider than the folder column is at the start size.
  const QString folder =
      Q(kit.Dir.Path()) +
      "/Aufnahmen vom Sommerurlaub in der Toskana 2023/DVD-Sicherung vom Rekorder";
  QVERIFY(QDir().mkpath(folder));
  // Stream takes a name relative to the kit's folder, so the folder's prefix and slash are cut off
  // before the file name is added.
  const std::string path = kit.Stream(
      (folder.mid(Q(kit.Dir.Path()).size() + 1) + "/Toskana 2023 Teil 1.mpg").toStdString(), 20000,
      {{0, "00:00:00.00"}, {10000, "00:00:15.00"}});
  kit.Add(path);
  // The path is split across columns: the name alone goes in the file column and the folder in the
  // folder column, while PathAt keeps the whole path.
  QCOMPARE(kit.Cell(TSourceModel::FileColumn, 0), QString("Toskana 2023 Teil 1.mpg"));
  QCOMPARE(kit.Cell(TSourceModel::FolderColumn, 0), folder);
  QCOMPARE(kit.PathAt(0), Q(path));

  // At the start size the name is whole and the folder shows its last folder's ends.
  QTableView* view = kit.Window.SourceView;
  const QFontMetrics metrics = view->fontMetrics();
  QVERIFY2(view->columnWidth(TSourceModel::FileColumn) >
               metrics.horizontalAdvance("Toskana 2023 Teil 1.mpg"),
           qPrintable(QString::number(view->columnWidth(TSourceModel::FileColumn))));
  const QModelIndex folderCell = kit.Window.SourceModel().index(0, TSourceModel::FolderColumn);
  const TShownPath delegate;
  const QString shownFolder =
      delegate.Shown(folderCell, view->columnWidth(TSourceModel::FolderColumn), view);
  // The elided folder starts and ends inside its last folder name, so the earlier folders drop out
  // of view.
  QVERIFY2(shownFolder.startsWith("DVD-Sicher") && shownFolder.endsWith(" Rekorder"),
           qPrintable(shownFolder));
  for (const int width : {250, 400, 2000}) {
    const QString shown = delegate.Shown(folderCell, width, view);
    // At 250 and 400 pixels the folder is elided; only at 2000 pixels is it shown whole.
    QCOMPARE(shown == folder, width >= 2000);
    QVERIFY(metrics.horizontalAdvance(shown) <= width);
  }

  // Resting on the cell shows the whole path.
  const QModelIndex cell = kit.Window.SourceModel().index(0, TSourceModel::FileColumn);
  const QPoint point = view->visualRect(cell).center();
  QWidget* viewport = view->viewport();
  // A tooltip event goes to the viewport at the cell's centre, as the view would get it when the
  // pointer rests there.
  QHelpEvent help(QEvent::ToolTip, point, viewport->mapToGlobal(point));
  QCoreApplication::sendEvent(viewport, &help);
  QCOMPARE(QToolTip::text(), Q(path));
  // Hiding the tooltip keeps it from carrying into the next test.
  QToolTip::hideText();
}

void TLayoutTest::LightPaletteKeepsTheRowColoursAndADarkOneGetsItsOwn() {
  // The light palette is kept so it can be restored at the end.
  const QPalette light = QApplication::palette();
  TWindowKit kit;
  QPalette list = kit.Window.SourceView->palette();
  // In a light palette the list keeps the grid's colours.
  QCOMPARE(list.color(QPalette::Base), QColor(255, 255, 192));
  QCOMPARE(list.color(QPalette::AlternateBase), QColor(223, 235, 255));
  QCOMPARE(list.color(QPalette::Text), QColor(0, 0, 255));
  QVERIFY(kit.Window.SourceView->alternatingRowColors());

  QApplication::setPalette(DarkPalette());
  // Processing events delivers the palette change to the window before the list's palette is read
  // again.
  QCoreApplication::processEvents();
  list = kit.Window.SourceView->palette();
  QCOMPARE(list.color(QPalette::Base), QColor(30, 30, 30));
  // The dark palette gives both grounds the same colour, yet the list must still tell its rows
  // apart.
  QVERIFY(list.color(QPalette::AlternateBase) != list.color(QPalette::Base));
  // Text on either row ground needs a contrast of at least 4.5; highlighted text on its highlight
  // needs at least 3.
  for (const QPalette::ColorRole ground : {QPalette::Base, QPalette::AlternateBase})
    QVERIFY(Contrast(list.color(QPalette::Text), list.color(ground)) >= 4.5);
  QVERIFY(Contrast(list.color(QPalette::HighlightedText), list.color(QPalette::Highlight)) >= 3);
  QVERIFY(IsDarkPalette(kit.Window.palette()));
  // The gauge's percentage reads on its ground and on its bar.
  const TGaugeWidget* gauge = kit.Window.ProgressGauge;
  // The gauge's text colours are checked both on the empty ground and on the filled bar.
  QVERIFY(Contrast(gauge->TextOnGround(), gauge->palette().color(QPalette::Base)) >= 4.5);
  QVERIFY(Contrast(gauge->TextOnBar(), GaugeColour(gauge->palette())) >= 4.5);

  // Back to light: the described colours again.
  QApplication::setPalette(light);
  QCoreApplication::processEvents();
  QCOMPARE(kit.Window.SourceView->palette().color(QPalette::Base), QColor(255, 255, 192));
}

QTEST_MAIN(TLayoutTest)
#include "Layout_test.moc"
