// The source grid: its events, its selection rules in the window and its look.

#include <QHeaderView>
#include <QImage>
#include <QScrollBar>

#include "WindowKit.h"

using namespace morlint;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// These are the exact colours the grid must paint: Yellow on even rows, LightBlue on odd rows,
// Magenta on the selected row and TextBlue for text. Pixels are compared with them for equality.
const QColor Yellow(255, 255, 192);
const QColor LightBlue(223, 235, 255);
const QColor Magenta(224, 0, 224);
const QColor TextBlue(0, 0, 255);

// The grid as it is on screen, with a helper to read a cell's pixels.
struct TGridPicture {
  // The image is grabbed once, at construction, so a test that changes the grid must build a new
  // picture to see the change.
  explicit TGridPicture(TStringGrid* grid) : Grid(grid), Image(grid->grab().toImage()) {}

  QRect Cell(int col, int row) const {
    const QRect rect = Grid->CellRect(col, row);
    // CellRect is in viewport coordinates, while the grab covers the whole widget, so the
    // rectangle is shifted by the viewport's offset inside the grid.
    return rect.translated(Grid->viewport()->mapTo(Grid, QPoint(0, 0)));
  }
  QColor At(const QPoint& point) const { return Image.pixelColor(point); }
  // A point of the cell's ground, right of any text.
  QColor Ground(int col, int row) const {
    const QRect cell = Cell(col, row);
    // The sample point lies two pixels inside the cell's right edge, at half the cell's height.
    return At({cell.right() - 2, cell.center().y()});
  }
  // The pixels of the cell that are not its ground colour.
  QList<QPoint> Ink(int col, int row) const {
    const QRect cell = Cell(col, row);
    const QColor ground = Ground(col, row);
    // Every pixel is compared exactly, so anti-aliased text edges and any focus frame also count
    // as ink. That is why the tests move the focus away before they look at ink.
    QList<QPoint> ink;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int x = cell.left(); x <= cell.right(); ++x)
        if (At({x, y}) != ground) ink.append({x, y});
    return ink;
  }

  // The grid is not deleted here, so it must outlive the picture.
  TStringGrid* Grid;
  QImage Image;
};

}  // namespace

// The first cases run on a bare TStringGrid; the rest run on the window's source grid through
// TWindowKit.
class TGridTest : public QObject {
  Q_OBJECT

 private slots:
  void SelectionEventComesBeforeTheCurrentCellMoves();
  void ShrinkingBelowTheCurrentRowMovesItThroughTheSelectionEvent();
  void StartsWithFourRowsOfTheGivenSizes();
  void GrowsWithTheListAndNarrowsThePathColumnForTheScrollBar();
  void SelectingARowChoosesTheEntryToRemove();
  void SelectingAnEmptyRowChangesNothing();
  void AddKeepsTheSelectedIndex();
  void RemoveAtTheLastRowOfALongListSelectsTheNewLastRow_data();
  void RemoveAtTheLastRowOfALongListSelectsTheNewLastRow();
  void RemovingTheLastEntryLeavesFourEmptyRows();
  void RowsAreYellowAndLightBlueAndTheSelectedOneMagenta();
  void TextIsBluePathsLeftTimecodesCentred();
  void FocusFrameIsDrawnOnTheCurrentCellOnlyWithTheFocus();
};

void TGridTest::SelectionEventComesBeforeTheCurrentCellMoves() {
  TStringGrid grid;
  grid.SetColCount(3);
  grid.SetRowCount(4);
  grid.resize(300, 200);
  grid.show();
  QVERIFY(QTest::qWaitForWindowExposed(&grid));
  QCOMPARE(grid.Row(), 0);  // current from the start, without an event

  QList<QList<int>> events;  // col, row, current row at the time
  // The handler records the grid's current row at the moment of the event, which shows whether the
  // event fires before or after the move.
  grid.OnSelectCell = [&](int col, int row) { events.append({col, row, grid.Row()}); };
  grid.setFocus();
  QTest::keyClick(&grid, Qt::Key_Down);
  QTest::keyClick(&grid, Qt::Key_Right);
  grid.MoveCurrent(1, 1);  // the current cell again
  // Worked trace: Down from (0,0) reports (0,1) while the current row is still 0, so the event
  // comes before the move. Right then reports (1,1) once row 1 is current. MoveCurrent onto the
  // cell that is already current still fires an event.
  QCOMPARE(events, QList<QList<int>>({{0, 1, 0}, {1, 1, 1}, {1, 1, 1}}));
  QCOMPARE(grid.Row(), 1);
  QCOMPARE(grid.Col(), 1);
}

void TGridTest::ShrinkingBelowTheCurrentRowMovesItThroughTheSelectionEvent() {
  TStringGrid grid;
  grid.SetColCount(3);
  grid.SetRowCount(8);
  grid.MoveCurrent(2, 6);
  QList<QList<int>> events;
  grid.OnSelectCell = [&](int col, int row) { events.append({col, row}); };
  grid.SetRowCount(10);  // growing moves nothing
  // Seven rows are rows 0 to 6, so the current row 6 still exists and no event fires.
  grid.SetRowCount(7);   // the current row still exists
  QCOMPARE(events, QList<QList<int>>());
  // With four rows, the current row 6 is gone. The grid moves to the last row, 3, keeps column 2,
  // and does so through OnSelectCell as (2,3).
  grid.SetRowCount(4);
  QCOMPARE(events, QList<QList<int>>({{2, 3}}));
  QCOMPARE(grid.Row(), 3);
  QCOMPARE(grid.RowCount(), 4);
}

void TGridTest::StartsWithFourRowsOfTheGivenSizes() {
  TWindowKit kit;
  TStringGrid* grid = kit.Window.SourceGrid;
  QCOMPARE(grid->RowCount(), 4);
  QCOMPARE(grid->ColCount(), 3);
  QCOMPARE(grid->DefaultRowHeight(), 19);
  QCOMPARE(grid->ColWidth(0), 290);
  QCOMPARE(grid->ColWidth(1), 80);
  QCOMPARE(grid->ColWidth(2), 80);
  QCOMPARE(grid->height(), 84);
  QVERIFY(grid->horizontalHeader()->isHidden());
  QVERIFY(grid->verticalHeader()->isHidden());
  QCOMPARE(grid->CellRect(0, 0), QRect(0, 0, 290, 19));
  // Each column and each row is followed by a one-pixel grid line. Column 2 therefore starts after
  // 290+1 and 80+1 pixels, at 372, and row 3 starts at 3 × (19+1) = 60.
  QCOMPARE(grid->CellRect(2, 3), QRect(291 + 81, 60, 80, 19));
  QVERIFY(!grid->verticalScrollBar()->isVisible());
  QVERIFY(!grid->horizontalScrollBar()->isVisible());
  // -1 means that no entry is selected.
  QCOMPARE(kit.Window.SelectedIndex(), -1);
}

void TGridTest::GrowsWithTheListAndNarrowsThePathColumnForTheScrollBar() {
  TWindowKit kit;
  for (int n = 0; n < 5; ++n) kit.Add(kit.Part(n));
  TStringGrid* grid = kit.Window.SourceGrid;
  QCOMPARE(grid->RowCount(), 5);
  // A fifth row brings a vertical scroll bar. The path column gives up 17 pixels, from 290 to 273,
  // so the three columns still fit and no horizontal bar appears.
  QCOMPARE(grid->ColWidth(0), 273);
  // QTRY_VERIFY keeps processing events until the condition holds or it times out, because the
  // scroll bar shows only after the layout has run.
  QTRY_VERIFY(grid->verticalScrollBar()->isVisible());
  QVERIFY(!grid->horizontalScrollBar()->isVisible());
  QCOMPARE(grid->Cell(0, 4), Q(kit.Part(4)));
  QCOMPARE(grid->Cell(1, 4), QString("00:00:40.00"));
  QCOMPARE(grid->Cell(2, 4), QString("00:00:55.00"));
}

void TGridTest::SelectingARowChoosesTheEntryToRemove() {
  TWindowKit kit;
  kit.Add(kit.Part(0));
  kit.Add(kit.Part(1));
  kit.ClickCell(2, 1);  // the column plays no part
  QCOMPARE(kit.Window.SelectedIndex(), 1);
  QVERIFY(kit.Window.RemoveButton->isEnabled());
  kit.Window.RemoveButton->click();
  // The removal drops the entry at the selected index, which leaves Part(0).
  QCOMPARE(kit.Window.Session().Sources.size(), std::size_t(1));
  QCOMPARE(kit.Window.Session().Sources[0].FileName, kit.Part(0));
  // The current row 1 is now empty, so nothing is selected and Remove is off.
  QCOMPARE(kit.Window.SelectedIndex(), -1);
  QVERIFY(!kit.Window.RemoveButton->isEnabled());

  // Choosing the current cell again, once it holds an entry, selects it again.
  kit.Add(kit.Part(1));
  // The grid's current row stayed at 1 through the removal. The click below therefore lands on the
  // current cell and relies on the event firing for it anyway.
  QCOMPARE(kit.Window.SourceGrid->Row(), 1);
  kit.ClickCell(2, 1);
  QCOMPARE(kit.Window.SelectedIndex(), 1);
  QVERIFY(kit.Window.RemoveButton->isEnabled());
}

void TGridTest::SelectingAnEmptyRowChangesNothing() {
  TWindowKit kit;
  kit.ClickCell(0, 0);  // no entries at all
  QCOMPARE(kit.Window.SelectedIndex(), -1);
  // Buttons() gives one digit per button. Clicking an empty grid leaves them as a fresh window has
  // them.
  QCOMPARE(kit.Buttons(), QString("1010"));
  kit.Add(kit.Part(0));
  kit.ClickCell(0, 0);
  // Row 2 holds no entry, so the selection stays on entry 0 and the buttons stay those of a
  // selected row.
  kit.ClickCell(1, 2);
  QCOMPARE(kit.Window.SelectedIndex(), 0);
  QCOMPARE(kit.Window.SourceGrid->Row(), 2);  // the grid's own current cell moves all the same
  QCOMPARE(kit.Buttons(), QString("1110"));
}

void TGridTest::AddKeepsTheSelectedIndex() {
  TWindowKit kit;
  kit.Add(kit.Part(2));
  kit.ClickCell(0, 0);
  kit.Add(kit.Part(1));  // sorts in before the selected entry
  // The selection keeps its index 0 rather than following Part(2), which has moved down to row 1.
  QCOMPARE(kit.Window.SelectedIndex(), 0);
  QCOMPARE(kit.Window.SourceGrid->Cell(0, 0), Q(kit.Part(1)));
  QVERIFY(kit.Window.RemoveButton->isEnabled());
  kit.Window.RemoveButton->click();  // takes the entry that now holds the row
  QCOMPARE(kit.Window.Session().Sources[0].FileName, kit.Part(2));
}

void TGridTest::RemoveAtTheLastRowOfALongListSelectsTheNewLastRow_data() {
  QTest::addColumn<int>("entries");
  QTest::addColumn<int>("row");
  QTest::addColumn<int>("selected");  // after the removal
  QTest::addColumn<QString>("buttons");
  // Worked case: five entries with the last row, 4, removed leave four entries in four rows. Row 4
  // no longer exists, so the grid moves its current cell to row 3, which holds an entry, and 3 is
  // selected. With four entries the grid keeps four rows, row 3 is left empty, and nothing is
  // selected.
  QTest::newRow("5, last row") << 5 << 4 << 3 << "1111";
  QTest::newRow("6, last row") << 6 << 5 << 4 << "1111";
  QTest::newRow("5, middle row") << 5 << 2 << -1 << "1010";  // a gap: no chain
  QTest::newRow("4, last row") << 4 << 3 << -1 << "1011";
}

void TGridTest::RemoveAtTheLastRowOfALongListSelectsTheNewLastRow() {
  QFETCH(int, entries);
  QFETCH(int, row);
  QFETCH(int, selected);
  QFETCH(QString, buttons);
  TWindowKit kit;
  for (int n = 0; n < entries; ++n) kit.Add(kit.Part(n));
  // With a target set, the join digit depends on the chain alone.
  kit.SetTarget(kit.Dir.File("out.mpg"));
  kit.ClickCell(0, row);
  // Only the log lines from the removal on are compared.
  const qsizetype mark = kit.Log().size();
  kit.Window.RemoveButton->click();
  // The removal writes the part's name line, followed by an empty line.
  const QStringList removed = {Q(kit.Part(row)) + " aus der Liste der Quelldateien gelöscht.", ""};
  QCOMPARE(kit.LogFrom(mark).mid(0, 2), removed);
  // A gap left behind is logged once, with the parts on both sides.
  const bool gap = buttons == "1010";
  QCOMPARE(kit.LogFrom(mark).size(), gap ? 4 : 2);
  if (gap) QVERIFY(kit.LogFrom(mark)[2].startsWith("Zwischen "));
  // The grid never shrinks below four rows.
  QCOMPARE(kit.Window.SourceGrid->RowCount(), std::max(4, entries - 1));
  QCOMPARE(kit.Window.SelectedIndex(), selected);
  QCOMPARE(kit.Buttons(), buttons);
  if (selected >= 0) QCOMPARE(kit.Window.SourceGrid->Row(), selected);
}

void TGridTest::RemovingTheLastEntryLeavesFourEmptyRows() {
  TWindowKit kit;
  kit.Add(kit.Part(0));
  kit.ClickCell(0, 0);
  kit.Window.RemoveButton->click();
  QCOMPARE(kit.Window.SourceGrid->RowCount(), 4);
  // With no scroll bar, the path column gets back its full 290 pixels.
  QCOMPARE(kit.Window.SourceGrid->ColWidth(0), 290);
  for (int col = 0; col < 3; ++col) QCOMPARE(kit.Window.SourceGrid->Cell(col, 0), QString());
  QCOMPARE(kit.Buttons(), QString("1010"));
}

void TGridTest::RowsAreYellowAndLightBlueAndTheSelectedOneMagenta() {
  TWindowKit kit;
  {
    const TGridPicture picture(kit.Window.SourceGrid);
    // A fresh window has four empty rows that already alternate between yellow and light blue.
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 3; ++col)
        QCOMPARE(picture.Ground(col, row), row % 2 == 0 ? Yellow : LightBlue);
  }
  for (int n = 0; n < 3; ++n) kit.Add(kit.Part(n));
  kit.ClickCell(1, 1);
  kit.Window.AddButton->setFocus();  // no focus frame in the picture
  const TGridPicture picture(kit.Window.SourceGrid);
  // Row 1 was clicked and is selected, so it is magenta. Rows 0 and 2 and the empty row 3 keep
  // their alternation.
  const QList<QColor> grounds = {Yellow, Magenta, Yellow, LightBlue};
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 3; ++col) {
      QCOMPARE(picture.Ground(col, row), grounds[row]);
      // The cell's corner too: the ground fills the whole cell.
      QCOMPARE(picture.At(picture.Cell(col, row).topLeft()), grounds[row]);
    }
}

void TGridTest::TextIsBluePathsLeftTimecodesCentred() {
  TWindowKit kit;
  kit.Add(kit.Part(0));
  kit.Window.AddButton->setFocus();
  const TGridPicture picture(kit.Window.SourceGrid);

  for (int col = 0; col < 3; ++col) {
    const QList<QPoint> ink = picture.Ink(col, 0);
    QVERIFY(!ink.isEmpty());
    // All ink lies between the yellow ground and the pure text colour, which it reaches.
    for (const QPoint& point : ink) {
      const QColor color = picture.At(point);
      // Anti-aliased blue on yellow mixes (255,255,192) with (0,0,255): red and green fall
      // together while blue stays between 192 and 255, so a half blend is about (128,128,224). The
      // tolerances of 3 and 190 allow for rounding.
      QVERIFY2(std::abs(color.red() - color.green()) <= 3 && color.blue() >= 190,
               qPrintable(QString("col %1 at %2,%3").arg(col).arg(point.x()).arg(point.y())));
    }
    QVERIFY(std::any_of(ink.begin(), ink.end(),
                        [&](const QPoint& p) { return picture.At(p) == TextBlue; }));
  }

  // span gives two gaps: from the cell's left edge to the leftmost ink, and from the rightmost ink
  // to the right edge.
  const auto span = [&](int col) {
    const QList<QPoint> ink = picture.Ink(col, 0);
    int left = INT_MAX, right = INT_MIN;
    for (const QPoint& p : ink) left = std::min(left, p.x()), right = std::max(right, p.x());
    return std::pair(left - picture.Cell(col, 0).left(), picture.Cell(col, 0).right() - right);
  };
  const auto [pathLeft, pathRight] = span(0);
  // Paths start two or three pixels in and leave far more room on the right than on the left.
  QVERIFY2(pathLeft >= 2 && pathLeft <= 3, qPrintable(QString::number(pathLeft)));
  QVERIFY(pathRight > pathLeft + 20);  // not centred
  for (int col = 1; col < 3; ++col) {
    const auto [left, right] = span(col);
    // Time codes are centred, so their two gaps differ by at most three pixels.
    QVERIFY2(std::abs(left - right) <= 3, qPrintable(QString("%1 %2").arg(left).arg(right)));
  }
}

void TGridTest::FocusFrameIsDrawnOnTheCurrentCellOnlyWithTheFocus() {
  TWindowKit kit;
  kit.Add(kit.Part(0));  // gives the grid the focus; its current cell is still the first
  QVERIFY(kit.Window.SourceGrid->hasFocus());
  QCOMPARE(kit.Window.SelectedIndex(), -1);
  const auto frameDots = [](const TGridPicture& picture, int col, int row) {
    const QRect cell = picture.Cell(col, row);
    int dots = 0;
    // Only the cell's top line is counted, against that cell's ground colour.
    for (int x = cell.left(); x <= cell.right(); ++x)
      if (picture.At({x, cell.top()}) != picture.Ground(col, row)) ++dots;
    return dots;
  };
  {
    const TGridPicture picture(kit.Window.SourceGrid);
    const int dots = frameDots(picture, 0, 0);
    QVERIFY2(dots > 100 && dots < 200, qPrintable(QString::number(dots)));  // every other pixel
    const QRect cell = picture.Cell(0, 0);
    bool inverted = false;  // yellow turned into its inverse
    // The inverse of the yellow ground (255,255,192) is (0,0,63), since 255 − 192 = 63.
    for (int x = cell.left(); x <= cell.right(); ++x)
      inverted = inverted || picture.At({x, cell.top()}) == QColor(0, 0, 63);
    QVERIFY(inverted);
    // Only the current cell (0,0) carries the frame; its neighbour shows none.
    QCOMPARE(frameDots(picture, 1, 0), 0);
  }
  // The frame follows the current cell onto an empty row.
  kit.ClickCell(2, 3);
  {
    const TGridPicture picture(kit.Window.SourceGrid);
    QCOMPARE(frameDots(picture, 0, 0), 0);
    // Cell (2,3) is only 80 pixels wide, so its bound is lower than the one for the 290-pixel path
    // cell.
    QVERIFY(frameDots(picture, 2, 3) > 20);
  }
  // Without the focus, no frame is drawn, even on the current cell.
  kit.Window.AddButton->setFocus();
  const TGridPicture picture(kit.Window.SourceGrid);
  QCOMPARE(frameDots(picture, 2, 3), 0);
}

QTEST_MAIN(TGridTest)
#include "Grid_test.moc"
