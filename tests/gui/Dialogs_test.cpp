// The real dialogs behind the seam: the file dialogs keep the platform's
// defaults, the error report is a stop-sign box with OK.

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "gui/QtDialogs.h"

using namespace morlint;

namespace {
// Runs `answer` on the modal dialog as soon as it is up.
template <typename TDialog>
void WhenShown(const std::function<void(TDialog*)>& answer) {
  QTimer::singleShot(0, [answer] {
    auto* dialog = qobject_cast<TDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    answer(dialog);
  });
}
}  // namespace

class TDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void ErrorReportIsAModalStopBoxWithOk();
  void OpenDialogReturnsAlsoNamesOfFilesThatDoNotExist();
  void SaveDialogDoesNotAskBeforeReplacing();
  void CancelledDialogsReturnFalse();
};

void TDialogsTest::ErrorReportIsAModalStopBoxWithOk() {
  TQtDialogs dialogs;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QString caption, text;
  bool modal = false;
  WhenShown<QMessageBox>([&](QMessageBox* box) {
    icon = box->icon();
    buttons = box->standardButtons();
    caption = box->windowTitle();
    text = box->text();
    modal = box->isModal();
    box->button(QMessageBox::Ok)->click();
  });
  dialogs.ShowError(nullptr, "Morlint", "Datei nicht gefunden.");
  QCOMPARE(icon, QMessageBox::Critical);
  QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  QCOMPARE(caption, QString("Morlint"));
  QCOMPARE(text, QString("Datei nicht gefunden."));
  QVERIFY(modal);
}

void TDialogsTest::OpenDialogReturnsAlsoNamesOfFilesThatDoNotExist() {
  TQtDialogs dialogs;
  const QString missing = QDir::tempPath() + "/morlint-gibt-es-nicht.mpg";
  QStringList filters;
  WhenShown<QFileDialog>([&](QFileDialog* dialog) {
    filters = dialog->nameFilters();
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(dialog->defaultSuffix(), QString());
    dialog->selectFile(missing);
    static_cast<QDialog*>(dialog)->accept();
  });
  QString chosen;
  QVERIFY(dialogs.OpenFile(nullptr, chosen));
  QCOMPARE(chosen, missing);
  QVERIFY(filters.isEmpty() || filters == QStringList({QFileDialog::tr("All Files (*)")}));
}

void TDialogsTest::SaveDialogDoesNotAskBeforeReplacing() {
  TQtDialogs dialogs;
  const QString existing = QApplication::applicationFilePath();
  WhenShown<QFileDialog>([&](QFileDialog* dialog) {
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    QCOMPARE(dialog->defaultSuffix(), QString());
    dialog->selectFile(existing);
    static_cast<QDialog*>(dialog)->accept();
  });
  QString chosen;
  QVERIFY(dialogs.SaveFile(nullptr, chosen));
  QCOMPARE(chosen, existing);
}

void TDialogsTest::CancelledDialogsReturnFalse() {
  TQtDialogs dialogs;
  QString chosen = "unverändert";
  WhenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
  QVERIFY(!dialogs.OpenFile(nullptr, chosen));
  WhenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
  QVERIFY(!dialogs.SaveFile(nullptr, chosen));
  QCOMPARE(chosen, QString("unverändert"));
}

QTEST_MAIN(TDialogsTest)
#include "Dialogs_test.moc"
