#include "gui/SourceModel.h"

#include "core/model/Sources.h"
#include "core/text/TimecodeText.h"
#include "gui/FileNames.h"

namespace morlint {

namespace {

// A position means something only beside the GOP header it follows.
QVariant Position(const TSourceEntry& entry, const std::optional<TTimecode>& timecode,
                  std::uint64_t position) {
  if (!timecode || entry.Status != TSurveyStatus::Read || OrderedByClock(entry)) return {};
  return QString::number(position);
}
}  // namespace

TSourceModel::TSourceModel(QObject* parent) : QAbstractTableModel(parent) {}

void TSourceModel::SetSources(const TSourceList& sources) {
  beginResetModel();
  mSources = sources;
  endResetModel();
}

int TSourceModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(mSources.size());
}

int TSourceModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant TSourceModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const TSourceEntry& entry = mSources[static_cast<std::size_t>(index.row())];
  const int column = index.column();
  if (role == Qt::DisplayRole) {
    switch (column) {
      case FileColumn:
        return ShownText(entry.FileName);
      case FirstTimecodeColumn:
        return ShownText(FirstTimecodeText(entry));
      case FirstPosColumn:
        return Position(entry, entry.FirstTimecode, entry.FirstPos);
      case LastTimecodeColumn:
        return ShownText(LastTimecodeText(entry));
      case LastPosColumn:
        return Position(entry, entry.LastTimecode, entry.LastPos);
      default:
        return {};
    }
  }
  if (role == Qt::ToolTipRole && column == FileColumn) return ShownText(entry.FileName);
  if (role == Qt::TextAlignmentRole) {
    if (column == FirstPosColumn || column == LastPosColumn)
      return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (column == FirstTimecodeColumn || column == LastTimecodeColumn)
      return QVariant(Qt::AlignCenter);
  }
  return {};
}

QVariant TSourceModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case FileColumn:
      return tr("Datei");
    case FirstTimecodeColumn:
      return tr("Erster Timecode");
    case LastTimecodeColumn:
      return tr("Letzter Timecode");
    case FirstPosColumn:
    case LastPosColumn:
      return tr("Position");
    default:
      return {};
  }
}

}  // namespace morlint
