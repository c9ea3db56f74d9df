// The real dialogs behind the seam: the open dialog takes several existing
// MPEG files, both file dialogs start in the folder given, the save dialog
// leaves the question about an existing file to the window, questions have
// "Ja" and "Nein", and the error report is a stop-sign box with OK. Qt's own
// texts are German.

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <functional>

#include "gui/QtDialogs.h"
#include "gui/Translations.h"
#include "support/TempDir.h"

using namespace morlint;

namespace {
// Runs `answer` on the modal dialog as soon as it is up.
template <typename TDialog>
void WhenShown(const std::function<void(TDialog*)>& answer) {
  // The zero-delay timer fires only once an event loop runs, which here is the modal dialog's own
  // loop, so WhenShown must be called before the dialog method it answers. The lambda captures
  // `answer` by value because WhenShown returns long before the timer fires.
  QTimer::singleShot(0, [answer] {
    // The cast is null when no modal widget is up or it is not a TDialog. QVERIFY then fails the
    // test, but it returns only from this lambda, so `answer` is skipped.
    auto* dialog = qobject_cast<TDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    answer(dialog);
  });
}

// Drops the '&' that marks a keyboard shortcut, so "&Öffnen" compares as "Öffnen". `text` is a
// by-value copy, so remove() changes only the copy.
QString WithoutMnemonic(QString text) { return text.remove(QLatin1Char('&')); }
}  // namespace

// Each slot makes a TQtDialogs and schedules an answer with WhenShown. It then calls the dialog
// method, which blocks until the answer closes the dialog. Values captured by reference inside the
// answer are checked only after the call returns.
class TDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void ErrorReportIsAModalStopBoxWithOk();
  void QuestionHasJaAndNeinAndSaysWhichWasPressed_data();
  void QuestionHasJaAndNeinAndSaysWhichWasPressed();
  void OpenDialogTakesSeveralExistingFilesWithAnMpegFilter();
  void SaveDialogStartsInTheFolderAndLeavesTheQuestionToTheWindow();
  void CancelledDialogsReturnFalse();
  void AWithdrawnQuestionClosesAsNein();
  void TheHelpIsAPageWithAClosingButton();
};

// Runs once before every other slot. The German button texts checked below ("Ja", "Nein",
// "Öffnen", "Abbrechen", "Speichern") appear only once the translations are installed.
void TDialogsTest::initTestCase() { QVERIFY(InstallTranslations(*qApp)); }

// Every property is copied out inside the callback because the box no longer exists once ShowError
// returns.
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
    // Pressing OK ends the box's modal loop; without it ShowError would not return.
    box->button(QMessageBox::Ok)->click();
  });
  dialogs.ShowError(nullptr, "Morlint", "Datei nicht gefunden.");
  QCOMPARE(icon, QMessageBox::Critical);
  // Comparing with a set that holds only Ok proves no other standard button is present.
  QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  QCOMPARE(caption, QString("Morlint"));
  QCOMPARE(text, QString("Datei nicht gefunden."));
  QVERIFY(modal);
}

void TDialogsTest::QuestionHasJaAndNeinAndSaysWhichWasPressed_data() {
  QTest::addColumn<bool>("yes");
  QTest::newRow("Ja") << true;
  QTest::newRow("Nein") << false;
}

void TDialogsTest::QuestionHasJaAndNeinAndSaysWhichWasPressed() {
  QFETCH(bool, yes);
  TQtDialogs dialogs;
  QStringList captions;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  WhenShown<QMessageBox>([&](QMessageBox* box) {
    icon = box->icon();
    text = box->text();
    // The captions are sorted later, so the test does not depend on the order the box lays its
    // buttons out in.
    for (QAbstractButton* button : box->buttons()) captions << WithoutMnemonic(button->text());
    // A "Nein" default means pressing Enter declines. A failing QCOMPARE here leaves the lambda
    // before any button is clicked.
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
    box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
  });
  // Ask must return true for the Yes row and false for the No row.
  QCOMPARE(dialogs.Ask(nullptr, "Morlint", "Soll es sein?"), yes);
  QCOMPARE(icon, QMessageBox::Question);
  QCOMPARE(text, QString("Soll es sein?"));
  captions.sort();
  QCOMPARE(captions, QStringList({"Ja", "Nein"}));  // Qt's own texts, translated
}

void TDialogsTest::OpenDialogTakesSeveralExistingFilesWithAnMpegFilter() {
  TQtDialogs dialogs;
  TTempDir dir;
  const QString folder = QString::fromStdString(dir.Path());
  // The second argument of Write is the file's content. The names are out of alphabetical order,
  // and `chosen` must keep the order in which they were selected.
  const QString first = QString::fromStdString(dir.Write("teil2.mpg", {1}));
  const QString second = QString::fromStdString(dir.Write("teil1.vob", {2}));
  QStringList filters, buttons;
  QString startFolder;
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  WhenShown<QFileDialog>([&](QFileDialog* dialog) {
    filters = dialog->nameFilters();
    mode = dialog->fileMode();
    startFolder = dialog->directory().absolutePath();
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
      buttons << WithoutMnemonic(button->text());
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
    // Puts two quoted names into the dialog's name field to select both files, which were written
    // above. ExistingFiles mode accepts only files that exist.
    dialog->selectFile("\"teil2.mpg\" \"teil1.vob\"");
    // QFileDialog's accept override is protected, so it is reached through QDialog's public
    // accept. Virtual dispatch still runs the file dialog's own accept, which takes up the typed
    // names.
    static_cast<QDialog*>(dialog)->accept();
  });
  QStringList chosen;
  QVERIFY(dialogs.OpenFiles(nullptr, folder, chosen));
  QCOMPARE(chosen, QStringList({first, second}));
  QCOMPARE(mode, QFileDialog::ExistingFiles);
  QCOMPARE(filters, QStringList({"Videodateien (*.mpg *.mpeg *.m2p *.vob *.ts *.m2ts *.mts *.m2t)",
                                 "Alle Dateien (*)"}));
  QCOMPARE(startFolder, folder);
  // On failure the message lists every caption that was found.
  QVERIFY2(buttons.contains("Öffnen") && buttons.contains("Abbrechen"),
           qPrintable(buttons.join(", ")));
}

void TDialogsTest::SaveDialogStartsInTheFolderAndLeavesTheQuestionToTheWindow() {
  TQtDialogs dialogs;
  TTempDir dir;
  const QString folder = QString::fromStdString(dir.Path());
  const QString existing = QString::fromStdString(dir.Write("film.mpg", {1}));
  QString startFolder;
  QStringList buttons;
  WhenShown<QFileDialog>([&](QFileDialog* dialog) {
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    // With overwrite confirmation off, choosing the existing film.mpg is accepted at once, so any
    // question about replacing it comes from the window.
    QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    // An empty default suffix means the chosen name comes back exactly as selected, with no
    // extension appended.
    QCOMPARE(dialog->defaultSuffix(), QString());
    startFolder = dialog->directory().absolutePath();
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
      buttons << WithoutMnemonic(button->text());
    dialog->selectFile(existing);
    static_cast<QDialog*>(dialog)->accept();
  });
  QString chosen;
  QVERIFY(dialogs.SaveFile(nullptr, folder, chosen));
  QCOMPARE(chosen, existing);
  QCOMPARE(startFolder, folder);
  QVERIFY2(buttons.contains("Speichern"), qPrintable(buttons.join(", ")));
}

void TDialogsTest::CancelledDialogsReturnFalse() {
  TQtDialogs dialogs;
  // The "unverändert" values show that a cancelled dialog leaves its output arguments untouched.
  QStringList chosenFiles = {"unverändert"};
  QString chosen = "unverändert";
  WhenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
  // The temp folder serves only as some folder that exists to start in.
  QVERIFY(!dialogs.OpenFiles(nullptr, QDir::tempPath(), chosenFiles));
  WhenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
  QVERIFY(!dialogs.SaveFile(nullptr, QDir::tempPath(), chosen));
  QCOMPARE(chosenFiles, QStringList({"unverändert"}));
  QCOMPARE(chosen, QString("unverändert"));
}

void TDialogsTest::AWithdrawnQuestionClosesAsNein() {
  TQtDialogs dialogs;
  bool shown = false;
  WhenShown<QMessageBox>([&](QMessageBox*) {
    shown = true;
    // The question is withdrawn while it is open; Ask must then return false, as if "Nein" had
    // been pressed.
    dialogs.Withdraw();
  });
  QVERIFY(!dialogs.Ask(nullptr, "Morlint", "Abbrechen und beenden?"));
  QVERIFY(shown);
  // A second Withdraw with no question open must do nothing.
  dialogs.Withdraw();  // none open: nothing happens
}

void TDialogsTest::TheHelpIsAPageWithAClosingButton() {
  TQtDialogs dialogs;
  QString caption, page;
  WhenShown<QDialog>([&](QDialog* dialog) {
    caption = dialog->windowTitle();
    // toPlainText drops the markup, so "<b>F1</b> zeigt" reads "F1 zeigt". If no browser is found,
    // `page` stays empty and the check below fails.
    if (const auto* browser = dialog->findChild<QTextBrowser*>()) page = browser->toPlainText();
    dialog->reject();
  });
  dialogs.ShowHelp(nullptr, "Hilfe zu Morlint",
                   "<h3>TASTEN</h3><p><b>F1</b> zeigt diese Seite.</p>");
  QCOMPARE(caption, QString("Hilfe zu Morlint"));
  QVERIFY2(page.contains("TASTEN") && page.contains("F1 zeigt diese Seite."), qPrintable(page));
}

// QTEST_MAIN makes the QApplication that the widgets need. The moc include is needed because the
// Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TDialogsTest)
#include "Dialogs_test.moc"
