#pragma once
// The real dialogs: Qt's file dialogs and message boxes.

#include "gui/Dialogs.h"

namespace morlint {

class TQtDialogs : public TDialogs {
 public:
  bool OpenFiles(QWidget* owner, const QString& folder, QStringList& fileNames) override;
  bool SaveFile(QWidget* owner, const QString& folder, QString& fileName) override;
  bool Ask(QWidget* owner, const QString& caption, const QString& text) override;
  void ShowError(QWidget* owner, const QString& caption, const QString& text) override;
  void ShowWarning(QWidget* owner, const QString& caption, const QString& text) override;
  void ShowAbout(QWidget* owner, const QString& caption, const QString& text) override;
};

}  // namespace morlint
