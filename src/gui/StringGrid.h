#pragma once
// A string grid: cell texts by column and row, with a cell-drawing event that
// comes after the grid's own drawing of the cell and a cell-selection event that
// comes before the current cell moves. Widths and heights are those of the cells;
// the grid line of 1 pixel lies between them.

#include <QTableWidget>
#include <functional>

class QPainter;

namespace morlint {

class TStringGrid : public QTableWidget {
  Q_OBJECT

 public:
  using TDrawCellEvent = std::function<void(int col, int row, const QRect& rect, QPainter& canvas)>;
  using TSelectCellEvent = std::function<void(int col, int row)>;

  static constexpr int GridLineWidth = 1;

  explicit TStringGrid(QWidget* parent = nullptr);

  TDrawCellEvent OnDrawCell;
  TSelectCellEvent OnSelectCell;

  int ColCount() const { return columnCount(); }
  void SetColCount(int count);
  int RowCount() const { return rowCount(); }
  // A count below the current cell's row moves the current cell to the new last
  // row, through the cell-selection event.
  void SetRowCount(int count);
  int ColWidth(int col) const;
  void SetColWidth(int col, int width);
  int DefaultRowHeight() const;
  void SetDefaultRowHeight(int height);

  QString Cell(int col, int row) const;
  void SetCell(int col, int row, const QString& text);
  // The text shown when the pointer rests on the cell; empty for none.
  QString CellToolTip(int col, int row) const;
  void SetCellToolTip(int col, int row, const QString& text);

  // The current cell.
  int Col() const { return currentColumn(); }
  int Row() const { return currentRow(); }
  // Moves the current cell as the user would, running the cell-selection event first.
  void MoveCurrent(int col, int row);
  QRect CellRect(int col, int row) const;

 protected:
  void keyboardSearch(const QString& search) override;

 private:
  friend class TGridSelectionModel;
  friend class TGridDelegate;

  void SelectCell(int col, int row);
  void DrawCell(QPainter& painter, int col, int row, const QRect& rect);
  // The first cell is current from the start, without a selection event.
  void EnsureCurrentCell();

  bool mQuiet = false;
};

}  // namespace morlint
