#include "gui/SourceModel.h"

#include <QApplication>
#include <QStyle>

#include "core/model/Sources.h"
#include "core/text/ReasonText.h"
#include "core/text/TimecodeText.h"
#include "gui/FileNames.h"

namespace morlint {

namespace {

// A position means something only beside the GOP header it follows, or for
// a part ordered by its clock, beside the packet whose PTS it shows.
QVariant Position(const TSourceEntry& entry, const std::optional<TTimecode>& timecode,
                  std::uint64_t position) {
  if (entry.Status != TSurveyStatus::Read || (!timecode && !OrderedByClock(entry))) return {};
  return QString::number(position);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A time code the survey could not tell, where the reason stands instead.
QString FirstTimecodeShown(const TSourceEntry& entry) {
  const std::string text = FirstTimecodeText(entry);
  if (!text.empty()) return ShownText(text);
  return ShownText(SurveyProblemLine(entry));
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
        return ShownText(NameOf(entry.FileName));
      case FolderColumn:
        return ShownText(FolderOf(entry.FileName));
      case FirstTimecodeColumn:
        return FirstTimecodeShown(entry);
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
  if (role == PathRole) return ShownText(entry.FileName);
  if (role == Qt::ToolTipRole) {
    const std::string problem = SurveyProblemLine(entry);
    return problem.empty() ? ShownText(entry.FileName)
                           : ShownText(entry.FileName) + QLatin1Char('\n') + ShownText(problem);
  }
  // A part the join cannot take is marked where the eye starts reading.
  if (role == Qt::DecorationRole && column == FileColumn &&
      SurveyProblemOf(entry) != TSurveyProblem::None)
    return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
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
    case FolderColumn:
      return tr("Ordner");
    default:
      return {};
  }
}

}  // namespace morlint
