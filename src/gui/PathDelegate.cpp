#include "gui/PathDelegate.h"

#include <QApplication>
#include <QStyle>

#include "gui/PathElide.h"

namespace morlint {

void TPathDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (option->rect.width() <= 0) return;  // asked for a size, not drawn
  const QStyle* style = option->widget ? option->widget->style() : QApplication::style();
  // The margin the style leaves on either side of an item's text.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option->widget) + 1;
  option->text = ElidePath(option->text, option->fontMetrics, option->rect.width() - 2 * margin);
  option->textElideMode = Qt::ElideNone;
}

}  // namespace morlint
