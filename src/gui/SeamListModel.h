#pragma once
// The seams of the list as a table a keyboard reaches: per seam the pair, its
// kind, its proof and the time that overlaps or is missing, as the picture's
// tooltips word them (TimelineStrip.h).

#include <QAbstractTableModel>
#include <QList>

#include "gui/TimelineStrip.h"

namespace morlint {

class TSeamListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum TColumn { PairColumn, KindColumn, ProofColumn, TimeColumn, ColumnCount };

  explicit TSeamListModel(QObject* parent = nullptr);

  void SetRows(const QList<TSeamRow>& rows);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  QList<TSeamRow> mRows;
};

}  // namespace morlint
