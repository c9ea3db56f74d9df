#include "gui/SeamListModel.h"

namespace morlint {

TSeamListModel::TSeamListModel(QObject* parent) : QAbstractTableModel(parent) {}

void TSeamListModel::SetRows(const QList<TSeamRow>& rows) {
  beginResetModel();
  mRows = rows;
  endResetModel();
}

int TSeamListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(mRows.size());
}

int TSeamListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant TSeamListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const TSeamRow& row = mRows[index.row()];
  if (role == Qt::DisplayRole) {
    switch (index.column()) {
      case PairColumn:
        return row.Pair;
      case KindColumn:
        return row.Kind;
      case ProofColumn:
        return row.Proof;
      case TimeColumn:
        return row.Time;
      default:
        return {};
    }
  }
  // A narrow column cuts its text; the whole row reads in the tooltip.
  if (role == Qt::ToolTipRole) return SeamRowText(row);
  return {};
}

QVariant TSeamListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case PairColumn:
      return tr("Naht");
    case KindColumn:
      return tr("Art");
    case ProofColumn:
      return tr("Nachweis");
    case TimeColumn:
      return tr("Zeit");
    default:
      return {};
  }
}

}  // namespace morlint
