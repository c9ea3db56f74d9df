#pragma once
// The real dialogs: Qt's file dialogs and message box.

#include "gui/Dialogs.h"

namespace morlint {

class TQtDialogs : public TDialogs {
 public:
  bool OpenFile(QWidget* owner, QString& fileName) override;
  bool SaveFile(QWidget* owner, QString& fileName) override;
  void ShowError(QWidget* owner, const QString& caption, const QString& text) override;
};

}  // namespace morlint
