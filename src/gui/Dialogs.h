#pragma once
// The window's dialogs behind one seam, so that tests choose the files, answer
// the questions and read the error reports instead of a user.

#include <QString>
#include <QStringList>

class QWidget;

namespace morlint {

class TDialogs {
 public:
  virtual ~TDialogs() = default;

  // The open dialog, started in `folder`: true and the chosen existing files,
  // in the order chosen, when the user confirmed.
  virtual bool OpenFiles(QWidget* owner, const QString& folder, QStringList& fileNames) = 0;
  // The save dialog, started in `folder`: true and the chosen name when the
  // user confirmed. It does not ask about an existing file; the window does,
  // once the extension rule has made the final name.
  virtual bool SaveFile(QWidget* owner, const QString& folder, QString& fileName) = 0;
  // A modal question with "Ja" and "Nein"; true for "Ja".
  virtual bool Ask(QWidget* owner, const QString& caption, const QString& text) = 0;
  // Closes the question that is open, if any, as "Nein": what it asked about is over.
  virtual void Withdraw() = 0;
  // A modal message box with the stop icon and an OK button.
  virtual void ShowError(QWidget* owner, const QString& caption, const QString& text) = 0;
  // A modal message box with the warning icon and an OK button.
  virtual void ShowWarning(QWidget* owner, const QString& caption, const QString& text) = 0;
  // The program's about box: its name, version, licence and address.
  virtual void ShowAbout(QWidget* owner, const QString& caption, const QString& text) = 0;
  // The short help (F1), a page of rich text that the user closes.
  virtual void ShowHelp(QWidget* owner, const QString& caption, const QString& html) = 0;
};

}  // namespace morlint
