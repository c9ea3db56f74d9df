/*
 * TQtDialogs fills the TDialogs interface with modal Qt dialogs. Only its questions keep any
 * state: the one open now, so that it can be withdrawn.
 */
#pragma once
// The real dialogs: Qt's file dialogs and message boxes.

#include <QPointer>

#include "gui/Dialogs.h"

class QMessageBox;

namespace morlint {

class TQtDialogs : public TDialogs {
 public:
  bool OpenFiles(QWidget* owner, const QString& folder, QStringList& fileNames) override;
  bool SaveFile(QWidget* owner, const QString& folder, QString& fileName) override;
  bool Ask(QWidget* owner, const QString& caption, const QString& text) override;
  void Withdraw() override;
  void ShowError(QWidget* owner, const QString& caption, const QString& text) override;
  void ShowWarning(QWidget* owner, const QString& caption, const QString& text) override;
  void ShowAbout(QWidget* owner, const QString& caption, const QString& text) override;
  void ShowHelp(QWidget* owner, const QString& caption, const QString& html) override;

 private:
  // Ask sets and restores this pointer; QPointer becomes null on its own once the box is
  // destroyed.
  QPointer<QMessageBox> mQuestion;  // the question open now
};

}  // namespace morlint
