#pragma once
// The source list as a table model: one row per part, in join order. The
// file column shows the file's name, the folder column its folder, the
// tooltip the whole path and, for a part the survey found no stream or no
// time code in, why.

#include <QAbstractTableModel>

#include "core/model/Sources.h"

namespace morlint {

class TSourceModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum TColumn {
    FileColumn,
    FirstTimecodeColumn,
    FirstPosColumn,
    LastTimecodeColumn,
    LastPosColumn,
    FolderColumn,
    ColumnCount
  };
  // The whole path as shown, in any column.
  static constexpr int PathRole = Qt::UserRole;

  explicit TSourceModel(QObject* parent = nullptr);

  // A copy of the list: the window's own list is not touched while the model
  // is painted.
  void SetSources(const TSourceList& sources);
  const TSourceList& Sources() const { return mSources; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  TSourceList mSources;
};

}  // namespace morlint
