#include "gui/QtDialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "core/target/TargetName.h"

namespace morlint {

bool TQtDialogs::OpenFiles(QWidget* owner, const QString& folder, QStringList& fileNames) {
  QFileDialog dialog(owner, QString(), folder);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  QStringList patterns;
  for (const char* extension : ContainerExtensions) patterns << QStringLiteral("*") + extension;
  dialog.setNameFilters({QCoreApplication::translate("TQtDialogs", "Videodateien (%1)")
                             .arg(patterns.join(QLatin1Char(' '))),
                         QCoreApplication::translate("TQtDialogs", "Alle Dateien (*)")});
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  fileNames = dialog.selectedFiles();
  return true;
}

bool TQtDialogs::SaveFile(QWidget* owner, const QString& folder, QString& fileName) {
  QFileDialog dialog(owner, QString(), folder);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The name the window uses may still change by the extension rule: it asks itself.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  fileName = dialog.selectedFiles().constFirst();
  return true;
}

bool TQtDialogs::Ask(QWidget* owner, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, owner);
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void TQtDialogs::ShowError(QWidget* owner, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, owner);
  box.exec();
}

void TQtDialogs::ShowWarning(QWidget* owner, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, owner);
  box.exec();
}

void TQtDialogs::ShowAbout(QWidget* owner, const QString& caption, const QString& text) {
  QMessageBox::about(owner, caption, text);
}

}  // namespace morlint
