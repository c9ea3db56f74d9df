#pragma once
// The application object as the window sees it: its dialogs and the default
// error report.

#include <QString>

#include "gui/Dialogs.h"

class QWidget;

namespace morlint {

class TApplication {
 public:
  explicit TApplication(TDialogs& dialogs);

  TDialogs& Dialogs() const { return mDialogs; }
  // Made from the program file's name.
  QString Title() const;

  // The default error report for an error that left a command; returns after OK.
  void ShowException(QWidget* owner, const QString& message);

 private:
  TDialogs& mDialogs;
};

}  // namespace morlint
