#pragma once
// The window's dialogs behind one seam, so that tests choose the files and read
// the error reports instead of a user.

#include <QString>

class QWidget;

namespace morlint {

class TDialogs {
 public:
  virtual ~TDialogs() = default;

  // The open dialog: true and the chosen path when the user confirmed.
  virtual bool OpenFile(QWidget* owner, QString& fileName) = 0;
  // The save dialog: true and the chosen name when the user confirmed.
  virtual bool SaveFile(QWidget* owner, QString& fileName) = 0;
  // A modal message box with the stop icon and an OK button.
  virtual void ShowError(QWidget* owner, const QString& caption, const QString& text) = 0;
};

}  // namespace morlint
