#include "gui/StringGrid.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

namespace morlint {

// Every move of the current cell passes here, so the selection event comes first.
class TGridSelectionModel : public QItemSelectionModel {
 public:
  TGridSelectionModel(QAbstractItemModel* model, TStringGrid* grid)
      : QItemSelectionModel(model, grid), mGrid(grid) {}

  void setCurrentIndex(const QModelIndex& index,
                       QItemSelectionModel::SelectionFlags command) override {
    if (index.isValid() && !mGrid->mQuiet) mGrid->SelectCell(index.column(), index.row());
    QItemSelectionModel::setCurrentIndex(index, command);
  }

 private:
  TStringGrid* mGrid;
};

class TGridDelegate : public QStyledItemDelegate {
 public:
  explicit TGridDelegate(TStringGrid* grid) : QStyledItemDelegate(grid), mGrid(grid) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // The grid's own drawing first, without its focus frame: that comes last.
    QStyleOptionViewItem own(option);
    own.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, own, index);
    mGrid->DrawCell(*painter, index.column(), index.row(), option.rect);
    if (option.state & QStyle::State_HasFocus) DrawFocusFrame(*painter, option.rect);
  }

 private:
  // Dotted and inverting, like the classic focus rectangle.
  static void DrawFocusFrame(QPainter& painter, const QRect& rect) {
    painter.save();
    painter.setClipRect(rect);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QPen pen(Qt::white, 1);
    pen.setDashPattern({1, 1});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
  }

  TStringGrid* mGrid;
};

TStringGrid::TStringGrid(QWidget* parent) : QTableWidget(parent) {
  setSelectionModel(new TGridSelectionModel(model(), this));
  setItemDelegate(new TGridDelegate(this));
  horizontalHeader()->hide();
  verticalHeader()->hide();
  for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
    header->setMinimumSectionSize(1);
    header->setSectionResizeMode(QHeaderView::Fixed);
  }
  setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setTabKeyNavigation(false);
  setWordWrap(false);
  setShowGrid(true);
  setAutoScroll(true);
}

void TStringGrid::SetColCount(int count) {
  setColumnCount(count);
  EnsureCurrentCell();
}

void TStringGrid::SetRowCount(int count) {
  if (count > 0 && count < rowCount() && currentRow() >= count)
    MoveCurrent(std::max(currentColumn(), 0), count - 1);
  setRowCount(count);
  EnsureCurrentCell();
}

int TStringGrid::ColWidth(int col) const { return columnWidth(col) - GridLineWidth; }

void TStringGrid::SetColWidth(int col, int width) { setColumnWidth(col, width + GridLineWidth); }

int TStringGrid::DefaultRowHeight() const {
  return verticalHeader()->defaultSectionSize() - GridLineWidth;
}

void TStringGrid::SetDefaultRowHeight(int height) {
  verticalHeader()->setDefaultSectionSize(height + GridLineWidth);
  for (int row = 0; row < rowCount(); ++row) setRowHeight(row, height + GridLineWidth);
}

QString TStringGrid::Cell(int col, int row) const {
  const QTableWidgetItem* cell = item(row, col);
  return cell ? cell->text() : QString();
}

void TStringGrid::SetCell(int col, int row, const QString& text) {
  if (QTableWidgetItem* cell = item(row, col)) {
    cell->setText(text);
  } else if (!text.isEmpty()) {
    setItem(row, col, new QTableWidgetItem(text));
  }
}

QString TStringGrid::CellToolTip(int col, int row) const {
  const QTableWidgetItem* cell = item(row, col);
  return cell ? cell->toolTip() : QString();
}

void TStringGrid::SetCellToolTip(int col, int row, const QString& text) {
  if (QTableWidgetItem* cell = item(row, col)) {
    cell->setToolTip(text);
  } else if (!text.isEmpty()) {
    auto* created = new QTableWidgetItem;
    created->setToolTip(text);
    setItem(row, col, created);
  }
}

void TStringGrid::MoveCurrent(int col, int row) { setCurrentCell(row, col); }

QRect TStringGrid::CellRect(int col, int row) const { return visualRect(model()->index(row, col)); }

void TStringGrid::keyboardSearch(const QString&) {
  // A string grid does not jump to a cell by its text.
}

void TStringGrid::SelectCell(int col, int row) {
  if (OnSelectCell) OnSelectCell(col, row);
}

void TStringGrid::DrawCell(QPainter& painter, int col, int row, const QRect& rect) {
  if (!OnDrawCell) return;
  painter.save();
  painter.setFont(font());
  OnDrawCell(col, row, rect, painter);
  painter.restore();
}

void TStringGrid::EnsureCurrentCell() {
  if (currentIndex().isValid() || rowCount() == 0 || columnCount() == 0) return;
  mQuiet = true;
  selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::NoUpdate);
  mQuiet = false;
}

}  // namespace morlint
