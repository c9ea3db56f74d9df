/*
 * Carries out the TDialogs calls with Qt's modal dialogs. Each one is a stack object run with
 * exec(), so it exists only while the call blocks. Ask records its box in mQuestion while it is
 * open, so that Withdraw can close it with the answer No. ShowHelp shows the given HTML in a
 * QTextBrowser inside a dialog of its own.
 */
#include "gui/QtDialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "core/target/TargetName.h"

namespace morlint {

bool TQtDialogs::OpenFiles(QWidget* owner, const QString& folder, QStringList& fileNames) {
  QFileDialog dialog(owner, QString(), folder);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  QStringList patterns;
  // Each entry of ContainerExtensions gets a leading "*" and becomes a pattern of the first
  // filter.
  for (const char* extension : ContainerExtensions) patterns << QStringLiteral("*") + extension;
  dialog.setNameFilters({QCoreApplication::translate("TQtDialogs", "Videodateien (%1)")
                             .arg(patterns.join(QLatin1Char(' '))),
                         QCoreApplication::translate("TQtDialogs", "Alle Dateien (*)")});
  // On cancel or an empty selection, the call returns false and leaves `fileNames` as it was.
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
  // Only the first selected file is used.
  fileName = dialog.selectedFiles().constFirst();
  return true;
}

bool TQtDialogs::Ask(QWidget* owner, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, owner);
  // No is the default, so pressing Enter does not agree.
  box.setDefaultButton(QMessageBox::No);
  // The outer question is kept so that a question asked while another is open gets it back when it
  // returns; Withdraw always reaches the innermost.
  QPointer<QMessageBox> outer = mQuestion;
  mQuestion = &box;
  const bool yes = box.exec() == QMessageBox::Yes;
  mQuestion = outer;
  return yes;
}

void TQtDialogs::Withdraw() {
  // done(No) makes exec return No, so the waiting Ask returns false; with no box open the QPointer
  // is null and nothing happens.
  if (mQuestion) mQuestion->done(QMessageBox::No);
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

void TQtDialogs::ShowHelp(QWidget* owner, const QString& caption, const QString& html) {
  QDialog dialog(owner);
  dialog.setWindowTitle(caption);
  // The browser and the buttons become children of the dialog through the layout and are destroyed
  // with it.
  auto* page = new QTextBrowser;
  page->setOpenExternalLinks(true);
  page->setHtml(html);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(page);
  layout->addWidget(buttons);
  // About a screen's third: the page reads without scrolling sideways.
  const QFontMetrics metrics = page->fontMetrics();
  // For example, an average width of 8 pixels and a line spacing of 18 give 576 × 540.
  dialog.resize(72 * metrics.averageCharWidth(), 30 * metrics.lineSpacing());
  dialog.exec();
}

}  // namespace morlint
