#pragma once
// Draws a path in the list so that its file name stays in sight: the folder
// loses its middle first (PathElide.h).

#include <QStyledItemDelegate>

namespace morlint {

class TPathDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace morlint
