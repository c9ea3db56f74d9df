// The window's controls, menus and keys, its commands, log lines and button rule.

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QMenuBar>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>

#include "ReadGate.h"
#include "WindowKit.h"
#include "core/host/Host.h"
#include "core/io/FileSize.h"
#include "core/model/JoinReport.h"
#include "core/text/LogWords.h"
#include "gui/GaugeWidget.h"
#include "gui/TimelineStrip.h"
#include "support/SyntheticStream.h"

using namespace morlint;

namespace {
QString Q(const std::string& text) { return QString::fromStdString(text); }
// The core's rule line is converted once, so expected logs can name it.
const QString Rule = Q(RuleLine);

// Removing '&' drops the mnemonic marker, so "Hin&zufügen" compares as "Hinzufügen".
QString Caption(const QAbstractButton* button) { return button->text().remove('&'); }
QString Caption(const QAction* action) { return action->text().remove('&'); }

// Key clicks sent to the window reach its shortcuts only while it is active. A QVERIFY here
// returns from this helper alone, so a failure is recorded but the calling test goes on.
void Activate(QWidget& window) {
  window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window));
}
}  // namespace

// Most cases build a TWindowKit, drive the window through clicks, keys and queued dialog answers,
// and then compare its log lines, captions and the Buttons() string.
class TMainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void ButtonsAndListHaveTheirCaptionsAndHeaders();
  void MenusHoldTheCommandsWithTheirKeys_data();
  void MenusHoldTheCommandsWithTheirKeys();
  void StartSizeAndSmallestSizeAndTheSizeLeftIsRemembered();
  void TabVisitsTheControlsInTheLayoutsOrder();
  void EnterAndSpaceOnAFocusedButtonPressIt_data();
  void EnterAndSpaceOnAFocusedButtonPressIt();
  void KeysRunTheCommands();
  void AboutNamesTheVersionTheLicenceAndTheAddress();
  void LogHasAScrollBarAndFollowsTheNewestLineUnlessScrolledUp();
  void ListAndLogShareTheHeight();
  void AddLogsTheSurveyAndFillsTheList();
  void CancelledAddLogsNothingAndFocusesTheList();
  void TargetTakesTheNameByTheExtensionRule_data();
  void TargetTakesTheNameByTheExtensionRule();
  void CancelledTargetStillLogsTheCurrentTarget();
  void TypingATargetAppliesTheJoinButtonRuleAtOnce();
  void ATypedExistingTargetIsAskedAboutBeforeTheJoinWrites_data();
  void ATypedExistingTargetIsAskedAboutBeforeTheJoinWrites();
  void RemoveLogsTheNameAndChoosesTheNextRow();
  void RemoveAllEmptiesTheList();
  void ButtonsFollowTheirTableThroughAWholeSession();
  void WhileACommandRunsOnlyTheStopButtonIsOfferedAndTheWindowGoesOn();
  void JoinFromTheWindowLogsEveryStepAndFillsTheGauge();
  void MissingSeamStopsTheJoinAndGivesTheButtonsBack();
  void ALaterPartOfNothingButCandidatesKeepsTheLogSmall();
};

void TMainWindowTest::ButtonsAndListHaveTheirCaptionsAndHeaders() {
  TWindowKit kit;
  QCOMPARE(kit.Window.windowTitle(), QString("Morlint"));
  QCOMPARE(Caption(kit.Window.AddButton), QString("Hinzufügen"));
  QCOMPARE(Caption(kit.Window.RemoveButton), QString("Löschen"));
  QCOMPARE(Caption(kit.Window.TargetButton), QString("MPEG"));
  QCOMPARE(Caption(kit.Window.JoinButton), QString("Kopieren"));
  QStringList headers;
  const QAbstractItemModel& model = kit.Window.SourceModel();
  for (int column = 0; column < model.columnCount(); ++column)
    headers << model.headerData(column, Qt::Horizontal).toString();
  // The six columns are the name, the first time code and its byte position, the last time code
  // and its byte position, and the folder.
  QCOMPARE(headers, QStringList({"Datei", "Erster Timecode", "Position", "Letzter Timecode",
                                 "Position", "Ordner"}));
  // The button takes a part off the list; its tooltip says the file stays.
  QVERIFY(kit.Window.RemoveButton->toolTip().contains("die Datei selbst bleibt"));
  // Unlike the bare grid, this list shows its column headers.
  QVERIFY(!kit.Window.SourceView->horizontalHeader()->isHidden());
  QCOMPARE(kit.Rows(), 0);
  // The desktop's font, not one of the window's own.
  QCOMPARE(kit.Window.font(), QApplication::font());
  QCOMPARE(kit.Window.SourceView->font(), QApplication::font());
}

void TMainWindowTest::MenusHoldTheCommandsWithTheirKeys_data() {
  QTest::addColumn<QString>("menu");
  QTest::addColumn<QString>("command");
  QTest::addColumn<QKeySequence>("key");
  // An empty QKeySequence means the command must have no shortcut.
  QTest::newRow("add") << "Datei"
                       << "Teile hinzufügen…" << QKeySequence("Ctrl+O");
  QTest::newRow("target") << "Datei"
                          << "Zieldatei wählen…" << QKeySequence("Ctrl+S");
  QTest::newRow("join") << "Datei"
                        << "Verbinden" << QKeySequence("Ctrl+Return");
  QTest::newRow("quit") << "Datei"
                        << "Beenden" << QKeySequence("Ctrl+Q");
  QTest::newRow("remove") << "Bearbeiten"
                          << "Entfernen" << QKeySequence(Qt::Key_Delete);
  QTest::newRow("remove all") << "Bearbeiten"
                              << "Alle entfernen" << QKeySequence();
  QTest::newRow("help") << "Hilfe"
                        << "Hilfe zu Morlint" << QKeySequence(Qt::Key_F1);
  QTest::newRow("about") << "Hilfe"
                         << "Über Morlint" << QKeySequence();
}

void TMainWindowTest::MenusHoldTheCommandsWithTheirKeys() {
  QFETCH(QString, menu);
  QFETCH(QString, command);
  QFETCH(QKeySequence, key);
  TWindowKit kit;
  const QAction* found = nullptr;
  // Every menu of the bar is searched, and if a caption occurs twice, the last match wins.
  for (const QAction* title : kit.Window.menuBar()->actions())
    if (Caption(title) == menu)
      for (const QAction* action : title->menu()->actions())
        if (Caption(action) == command) found = action;
  QVERIFY(found);
  QCOMPARE(found->shortcut(), key);
}

void TMainWindowTest::StartSizeAndSmallestSizeAndTheSizeLeftIsRemembered() {
  const TSettingsHome home;
  {
    // The first window lives in its own block, so it is closed and destroyed before the second
    // window is built.
    TFakeDialogs dialogs;
    TApplication application(dialogs);
    TMainWindow window(application);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), QSize(800, 500));
    QCOMPARE(window.minimumSize(), QSize(549, 338));
    window.resize(300, 200);
    // Resizing below the minimum gives the minimum, 549 by 338.
    QCOMPARE(window.size(), QSize(549, 338));
    window.resize(900, 640);
    QCOMPARE(window.size(), QSize(900, 640));
    QVERIFY(window.close());
  }
  TFakeDialogs dialogs;
  TApplication application(dialogs);
  TMainWindow next(application);
  // The second window starts at the size the first had when it closed, not at 800 by 500.
  QCOMPARE(next.size(), QSize(900, 640));
}

void TMainWindowTest::TabVisitsTheControlsInTheLayoutsOrder() {
  TWindowKit kit;
  kit.Add(kit.PartA());  // a list that takes the focus
  const QList<QWidget*> order = {kit.Window.SourceView,   kit.Window.AddButton,
                                 kit.Window.RemoveButton, kit.Window.TargetEdit,
                                 kit.Window.TargetButton, kit.Window.JoinButton,
                                 kit.Window.SeamView,     kit.Window.LogPane};
  // Each control's successor in the focus chain must be the next control in the list, skipping
  // widgets that take no focus and widgets not listed.
  for (qsizetype i = 0; i + 1 < order.size(); ++i) {
    QWidget* next = order[i]->nextInFocusChain();
    while (next->focusPolicy() == Qt::NoFocus || !order.contains(next))
      next = next->nextInFocusChain();
    QCOMPARE(next, order[i + 1]);
  }
  // The gauge and the timeline never take focus, so Tab passes over them.
  QCOMPARE(kit.Window.ProgressGauge->focusPolicy(), Qt::NoFocus);
  QCOMPARE(kit.Window.Timeline->focusPolicy(), Qt::NoFocus);
}

void TMainWindowTest::EnterAndSpaceOnAFocusedButtonPressIt_data() {
  QTest::addColumn<int>("key");
  QTest::newRow("Enter") << int(Qt::Key_Return);
  QTest::newRow("Space") << int(Qt::Key_Space);
}

void TMainWindowTest::EnterAndSpaceOnAFocusedButtonPressIt() {
  QFETCH(int, key);
  TWindowKit kit;
  Activate(kit.Window);
  kit.Window.TargetButton->setFocus();
  QTest::keyClick(kit.Window.TargetButton, Qt::Key(key));
  // Either key opens the save dialog exactly once, as the fake dialogs' record of folders shows.
  QCOMPARE(kit.Dialogs.SaveFolders.size(), 1);
}

void TMainWindowTest::KeysRunTheCommands() {
  TWindowKit kit;
  Activate(kit.Window);
  const std::string a = kit.PartA(), b = kit.PartB();
  // The open dialog's answer is queued before Ctrl+O brings up the dialog.
  kit.Dialogs.OpenAnswers.append(TFakeDialogs::TFiles({Q(a), Q(b)}));
  QTest::keyClick(&kit.Window, Qt::Key_O, Qt::ControlModifier);
  // Adding goes on while the window stays responsive, so the test waits until the window is idle
  // before counting rows.
  kit.WaitIdle();
  QCOMPARE(kit.Rows(), 2);
  kit.Dialogs.SaveAnswers.append(Q(kit.Dir.File("film")));
  QTest::keyClick(&kit.Window, Qt::Key_S, Qt::ControlModifier);
  // Ctrl+S applies the extension rule to the answer "film".
  QCOMPARE(kit.Window.TargetEdit->text(), Q(kit.Dir.File("film.mpg")));
  QTest::keyClick(&kit.Window, Qt::Key_Return, Qt::ControlModifier);
  kit.WaitIdle();
  QVERIFY(kit.Log().contains("Kopieren abgeschlossen."));

  // Entf in the list removes the chosen part; in the target field it deletes a letter.
  kit.ClickCell(0, 1);
  kit.Window.TargetEdit->setFocus();
  kit.Window.TargetEdit->setCursorPosition(0);
  QTest::keyClick(kit.Window.TargetEdit, Qt::Key_Delete);
  QCOMPARE(kit.Rows(), 2);
  // The cursor stands at 0, so Delete in the field removes the first character and leaves the list
  // alone.
  QCOMPARE(kit.Window.TargetEdit->text(), Q(kit.Dir.File("film.mpg")).mid(1));
  kit.Window.SourceView->setFocus();
  QTest::keyClick(kit.Window.SourceView, Qt::Key_Delete);
  // Delete in the list removes the clicked row 1, part B, which leaves part A.
  QCOMPARE(kit.Rows(), 1);
  QCOMPARE(kit.PathAt(0), Q(a));

  QTest::keyClick(&kit.Window, Qt::Key_Q, Qt::ControlModifier);
  // Ctrl+Q closes the window.
  QVERIFY(!kit.Window.isVisible());
}

void TMainWindowTest::AboutNamesTheVersionTheLicenceAndTheAddress() {
  TWindowKit kit;
  kit.Window.AboutAction->trigger();
  QCOMPARE(kit.Dialogs.Abouts.size(), 1);
  QCOMPARE(kit.Dialogs.Abouts[0].Caption, QString("Über Morlint"));
  const QString text = kit.Dialogs.Abouts[0].Text;
  // MORLINT_VERSION is a build macro, and the text must quote its value.
  QVERIFY2(text.contains(QStringLiteral(MORLINT_VERSION)), qPrintable(text));
  QVERIFY(text.contains("GNU General Public License"));
  QVERIFY(text.contains("https://"));
}

void TMainWindowTest::LogHasAScrollBarAndFollowsTheNewestLineUnlessScrolledUp() {
  TWindowKit kit;
  QPlainTextEdit* log = kit.Window.LogPane;
  QVERIFY(log->isReadOnly());
  QCOMPARE(log->font().family(), QString("New Courier"));
  const QFontMetrics metrics(log->font());
  // Five narrow and five wide letters have equal advances, which shows the log font is
  // fixed-width.
  QCOMPARE(metrics.horizontalAdvance(QStringLiteral("iiiii")),
           metrics.horizontalAdvance(QStringLiteral("WWWWW")));
  // Two hundred lines overflow the pane, so the scroll bar appears once the layout has run.
  for (int i = 0; i < 200; ++i) kit.Window.LogLine("Zeile " + std::to_string(i));
  QScrollBar* bar = log->verticalScrollBar();
  QCoreApplication::processEvents();
  QVERIFY(bar->isVisible());
  QVERIFY(bar->maximum() > 0);
  QCOMPARE(bar->value(), bar->maximum());
  kit.Window.LogLine("neu");
  // While the view is at the bottom, each new line keeps it on the newest line.
  QCOMPARE(bar->value(), bar->maximum());

  bar->setValue(bar->maximum() / 2);
  const int up = bar->value();
  for (int i = 0; i < 20; ++i) kit.Window.LogLine("noch eine");
  // Once the view is scrolled up, new lines leave it where the user put it.
  QCOMPARE(bar->value(), up);
  log->setFocus();
  QTest::keyClicks(log, "getippt");
  // The log is read-only, so typed keys add nothing.
  QVERIFY(!log->toPlainText().contains("getippt"));
}

void TMainWindowTest::ListAndLogShareTheHeight() {
  TWindowKit kit;
  const int list = kit.Window.SourceView->height(), log = kit.Window.LogPane->height();
  kit.Window.resize(800, 800);
  QCoreApplication::processEvents();
  // Growing the window's height from 500 to 800 gives both the list and the log more than 100
  // pixels each.
  QVERIFY(kit.Window.SourceView->height() > list + 100);
  QVERIFY(kit.Window.LogPane->height() > log + 100);
  QVERIFY(kit.Window.SourceView->width() > 500);
  // The user moves the splitter: the list takes height from the log.
  const QList<int> sizes = kit.Window.Splitter->sizes();
  // 100 pixels move from the log to the list.
  kit.Window.Splitter->setSizes({sizes[0] + 100, sizes[1] - 100});
  QVERIFY(kit.Window.Splitter->sizes()[0] > sizes[0]);
}

void TMainWindowTest::AddLogsTheSurveyAndFillsTheList() {
  TWindowKit kit;
  const std::string a = kit.PartA();
  kit.Add(a);
  // The survey's log holds the source line, the rule, the wait notice, the first and last time
  // codes with their byte positions, and an empty line.
  QCOMPARE(kit.Log(), QStringList({"Quelldatei: " + Q(a), Rule, "Hole Timecodes. Bitte warten ...",
                                   "Erster Timecode : 00:00:00.00 bei 8",
                                   "Letzter Timecode: 00:00:20.00 bei 90008", ""}));
  QCOMPARE(kit.Rows(), 1);
  QStringList row;
  for (int column = 0; column < kit.Window.SourceModel().columnCount(); ++column)
    row << kit.Cell(column, 0);
  // The same byte positions, 8 and 90008, fill the two position columns, and the last column holds
  // the kit's folder.
  QCOMPARE(row,
           QStringList({"a.mpg", "00:00:00.00", "8", "00:00:20.00", "90008", Q(kit.Dir.Path())}));
  QCOMPARE(kit.PathAt(0), Q(a));
  // After an add, the list has the focus.
  QVERIFY(kit.Window.SourceView->hasFocus());

  // A later part added first is sorted behind the earlier one.
  TWindowKit sorted;
  const std::string b = sorted.PartB();
  sorted.Add(b);
  sorted.Add(sorted.PartA());
  // Part B, added first, is sorted behind the earlier part A.
  QCOMPARE(sorted.PathAt(0), Q(sorted.PartA()));
  QCOMPARE(sorted.PathAt(1), Q(b));
}

void TMainWindowTest::CancelledAddLogsNothingAndFocusesTheList() {
  TWindowKit kit;
  // The add dialog here chooses no file: nothing is logged, the focus still goes to the list, and
  // the buttons stay as they are at the start.
  kit.Window.AddButton->click();
  QCOMPARE(kit.Log(), QStringList());
  QVERIFY(kit.Window.SourceView->hasFocus());
  QCOMPARE(kit.Buttons(), QString("1010"));
}

void TMainWindowTest::TargetTakesTheNameByTheExtensionRule_data() {
  QTest::addColumn<QString>("chosen");
  QTest::addColumn<QString>("target");
  // Worked rows: a name with no extension gets ".mpg", and another extension such as ".avi" is
  // replaced. ".MPEG" and ".Mpg" are kept in their own case, and a dot inside a folder name does
  // not count as an extension.
  QTest::newRow("none") << "/tmp/film"
                        << "/tmp/film.mpg";
  QTest::newRow("other") << "/tmp/film.avi"
                         << "/tmp/film.mpg";
  QTest::newRow("MPEG") << "/tmp/film.MPEG"
                        << "/tmp/film.MPEG";
  QTest::newRow("Mpg") << "/tmp/film.Mpg"
                       << "/tmp/film.Mpg";
  QTest::newRow("dot in folder") << "/tmp/v1.0/film"
                                 << "/tmp/v1.0/film.mpg";
}

void TMainWindowTest::TargetTakesTheNameByTheExtensionRule() {
  QFETCH(QString, chosen);
  QFETCH(QString, target);
  TWindowKit kit;
  kit.SetTarget(chosen.toStdString());
  QCOMPARE(kit.Window.TargetEdit->text(), target);
  QCOMPARE(Q(kit.Window.Session().TargetFile), target);
  // The chosen target is logged, followed by an empty line.
  QCOMPARE(kit.Log(), QStringList({"Zieldatei: " + target, ""}));
}

void TMainWindowTest::CancelledTargetStillLogsTheCurrentTarget() {
  TWindowKit kit;
  kit.Window.TargetButton->click();
  // A cancelled dialog still logs the target, here the empty one.
  QCOMPARE(kit.Log(), QStringList({"Zieldatei: ", ""}));
  kit.SetTarget("/tmp/x.mpg");
  kit.Window.TargetButton->click();
  // The first two lines are skipped; both the set target and the cancelled dialog then log
  // /tmp/x.mpg.
  QCOMPARE(kit.LogFrom(2), QStringList({"Zieldatei: /tmp/x.mpg", "", "Zieldatei: /tmp/x.mpg", ""}));
}

void TMainWindowTest::TypingATargetAppliesTheJoinButtonRuleAtOnce() {
  TWindowKit kit;
  kit.Add(kit.PartA());
  kit.Add(kit.PartB());
  // Two parts form a chain, and a target name is offered once they do, so the join is on.
  QCOMPARE(kit.Buttons(), QString("1011"));  // with the name offered
  kit.Window.TargetEdit->clear();
  QCOMPARE(kit.Buttons(), QString("1010"));
  const qsizetype mark = kit.Log().size();
  // Each keystroke updates the session's target, so the join rule applies while typing.
  QTest::keyClicks(kit.Window.TargetEdit, "/tmp/typed.mpg");
  QCOMPARE(kit.Window.Session().TargetFile, std::string("/tmp/typed.mpg"));
  QCOMPARE(kit.Buttons(), QString("1011"));
  QVERIFY(kit.Window.JoinAction->isEnabled());
  QCOMPARE(kit.Window.JoinButton->toolTip(), QString());
  // Typing passes through folder names; they are in the tooltip, not the log.
  QCOMPARE(kit.LogFrom(mark), QStringList());
  kit.Window.TargetEdit->clear();
  QCOMPARE(kit.Window.Session().TargetFile, std::string());
  QCOMPARE(kit.Buttons(), QString("1010"));
  QVERIFY(!kit.Window.JoinAction->isEnabled());
  // With an empty target, the join button's tooltip says to choose one with MPEG first.
  QCOMPARE(kit.Window.JoinButton->toolTip(), QString("Zuerst mit „MPEG“ eine Zieldatei wählen."));
  QTest::keyClicks(kit.Window.TargetEdit, "/tmp");
  // A folder as the target keeps the join off, and the tooltip names the reason.
  QVERIFY(!kit.Window.JoinButton->isEnabled());
  QVERIFY(kit.Window.JoinButton->toolTip().contains("ist ein Ordner"));
}

void TMainWindowTest::ATypedExistingTargetIsAskedAboutBeforeTheJoinWrites_data() {
  QTest::addColumn<bool>("yes");
  QTest::newRow("Ja") << true;
  QTest::newRow("Nein") << false;
}

void TMainWindowTest::ATypedExistingTargetIsAskedAboutBeforeTheJoinWrites() {
  QFETCH(bool, yes);
  TWindowKit kit;
  kit.Add(kit.PartA());
  kit.Add(kit.PartB());
  const std::vector<std::uint8_t> previous = {1, 2, 3};
  const std::string target = kit.Dir.Write("film.mpg", previous);
  kit.Window.TargetEdit->clear();  // the name offered
  QTest::keyClicks(kit.Window.TargetEdit, Q(target));
  // One answer is queued for the one question the join asks.
  kit.Dialogs.AskAnswers = {yes};
  const qsizetype mark = kit.Log().size();
  kit.Join();
  QCOMPARE(kit.Dialogs.Questions.size(), 1);
  QCOMPARE(kit.Dialogs.Questions[0].Text,
           "Die Datei " + Q(target) + " existiert bereits. Soll sie ersetzt werden?");
  if (!yes) {
    // Asked once the seams are found: the plan is in the log, the copy is not.
    QCOMPARE(ReadAll(target), previous);
    QVERIFY(kit.LogFrom(mark).contains("Kopiert werden:"));
    // QStringList::contains matches whole lines, so the plan heading "Kopiert werden:" is present
    // but the copy step's heading line "Kopieren" is not.
    QVERIFY(!kit.LogFrom(mark).contains("Kopieren"));
    QCOMPARE(kit.Log().last(), QString("Der Vorgang wurde abgebrochen."));
    return;
  }
  // The log names the target that the join wrote.
  QCOMPARE(kit.LogFrom(mark).mid(0, 2), QStringList({"Zieldatei: " + Q(target), ""}));
  // 190000 bytes divided by 1024 is 185.5, shown as 185 kB.
  QCOMPARE(kit.Log().last(), QString("Größe der erstellten Datei: 185 kB"));
  QCOMPARE(FileSizeBytes(target), std::uint64_t(190000));
  // The file is now the join's own result, which is asked about again.
  kit.Join();
  // The second join again finds an existing file and asks a second time.
  QCOMPARE(kit.Dialogs.Questions.size(), 2);
}

void TMainWindowTest::RemoveLogsTheNameAndChoosesTheNextRow() {
  TWindowKit kit;
  const std::string a = kit.PartA(), b = kit.PartB();
  kit.Add(a);
  kit.Add(b);
  const qsizetype mark = kit.Log().size();
  // Clicking any column of row 0 selects entry 0.
  kit.ClickCell(1, 0);
  QCOMPARE(kit.Window.SelectedIndex(), 0);
  QCOMPARE(kit.Buttons(), QString("1111"));  // the target offered
  kit.Window.RemoveButton->click();
  // The log names the removed part A, followed by an empty line.
  QCOMPARE(kit.LogFrom(mark),
           QStringList({Q(a) + " aus der Liste der Quelldateien gelöscht.", ""}));
  QCOMPARE(kit.Window.Session().Sources.size(), std::size_t(1));
  QCOMPARE(kit.PathAt(0), Q(b));
  QCOMPARE(kit.Rows(), 1);
  // The part that moved up is chosen next.
  QCOMPARE(kit.Window.SelectedIndex(), 0);
  kit.Window.RemoveButton->click();
  QCOMPARE(kit.Rows(), 0);
  // With the last entry gone, nothing is selected and Remove is off.
  QCOMPARE(kit.Window.SelectedIndex(), -1);
  QCOMPARE(kit.Buttons(), QString("1010"));
}

void TMainWindowTest::RemoveAllEmptiesTheList() {
  TWindowKit kit;
  // Remove All is off while the list is empty.
  QVERIFY(!kit.Window.RemoveAllAction->isEnabled());
  kit.AddFiles({Q(kit.Part(0)), Q(kit.Part(1)), Q(kit.Part(2))});
  QVERIFY(kit.Window.RemoveAllAction->isEnabled());
  const qsizetype mark = kit.Log().size();
  kit.Window.RemoveAllAction->trigger();
  QCOMPARE(kit.Rows(), 0);
  // Three removals log two lines each, a name line and an empty line, for six in all.
  QCOMPARE(kit.LogFrom(mark).count(), 6);
  // Parts are removed in list order, starting with Part(0).
  QCOMPARE(kit.LogFrom(mark)[0], Q(kit.Part(0)) + " aus der Liste der Quelldateien gelöscht.");
  QVERIFY(!kit.Window.RemoveAllAction->isEnabled());
}

void TMainWindowTest::ButtonsFollowTheirTableThroughAWholeSession() {
  TWindowKit kit;
  QCOMPARE(kit.Buttons(), QString("1010"));  // window created
  kit.Add(kit.PartA());
  QCOMPARE(kit.Buttons(), QString("1010"));  // one source: no chain
  kit.SetTarget(kit.Dir.File("out.mpg"));
  QCOMPARE(kit.Buttons(), QString("1010"));
  kit.Add(kit.PartB());
  QCOMPARE(kit.Buttons(), QString("1011"));  // chain and target
  kit.ClickCell(2, 1);
  QCOMPARE(kit.Window.SelectedIndex(), 1);
  QCOMPARE(kit.Buttons(), QString("1111"));
  kit.Join();
  QCOMPARE(kit.Buttons(), QString("1111"));  // a join ends: Löschen follows the selection
  kit.Window.RemoveButton->click();
  QCOMPARE(kit.Buttons(), QString("1110"));  // Remove ends: no chain left, the next row chosen
  kit.Add(kit.PartB());
  QCOMPARE(kit.Buttons(), QString("1111"));
  // nullopt is an answer that chooses no file, and with the field cleared the target stays empty.
  kit.Dialogs.SaveAnswers.append(std::nullopt);
  kit.Window.TargetEdit->clear();
  kit.Window.TargetButton->click();
  QCOMPARE(kit.Buttons(), QString("1110"));  // Target ends: no name, no join
}

void TMainWindowTest::WhileACommandRunsOnlyTheStopButtonIsOfferedAndTheWindowGoesOn() {
  TWindowKit kit;
  kit.Add(kit.PartA());
  kit.SetTarget(kit.Dir.File("out.mpg"));
  const std::string b = kit.PartB();
  {
    // The survey's first read blocks.
    TReadGate gate(kit, b, 0);
    // The window's own AddFiles returns while the survey's read is held, so the window can be
    // inspected mid-command.
    kit.Window.AddFiles({Q(b)});
    // WaitHeld returns once the survey has reached the blocked read.
    QVERIFY(gate.WaitHeld());
    // Only the last digit is set, and the join button now carries the caption Abbrechen as the
    // stop button.
    QCOMPARE(kit.Buttons(), QString("0001"));
    QCOMPARE(Caption(kit.Window.JoinButton), QString("Abbrechen"));
    for (const QAction* action : {kit.Window.AddAction, kit.Window.TargetAction,
                                  kit.Window.JoinAction, kit.Window.RemoveAction})
      QVERIFY(!action->isEnabled());
    // The target cannot be typed over while a command runs.
    QVERIFY(kit.Window.TargetEdit->isReadOnly());
    // Choosing a row selects it but does not offer Remove.
    kit.ClickCell(0, 0);
    QCOMPARE(kit.Window.SelectedIndex(), 0);
    QCOMPARE(kit.Buttons(), QString("0001"));
    // The window resizes and paints while the read blocks.
    kit.Window.resize(700, 500);
    QCoreApplication::processEvents();
    QCOMPARE(kit.Window.size(), QSize(700, 500));
    QVERIFY(!kit.Window.grab().isNull());
  }
  // This waits for the survey started inside the block above to finish.
  kit.WaitIdle();
  QCOMPARE(kit.Rows(), 2);
  // Two parts, a target and the selected row 0 turn all four buttons on.
  QCOMPARE(kit.Buttons(), QString("1111"));
  QCOMPARE(Caption(kit.Window.JoinButton), QString("Kopieren"));
  QVERIFY(!kit.Window.TargetEdit->isReadOnly());

  QString title;
  {
    TReadGate gate(kit, b, 0);  // the search for the seam
    kit.Window.JoinButton->click();
    QVERIFY(gate.WaitHeld());
    QCOMPARE(kit.Buttons(), QString("0001"));
    QCOMPARE(kit.Window.JoinButton->toolTip(), QString());
    // The title is read while the join is held before any byte is copied, so it shows 0 percent.
    title = kit.Window.windowTitle();
  }
  kit.WaitIdle();
  QCOMPARE(title, QString("0 % – Morlint"));
  QCOMPARE(kit.Window.windowTitle(), QString("Morlint"));
  QCOMPARE(kit.Buttons(), QString("1111"));
  QVERIFY(kit.Log().contains("Kopieren abgeschlossen."));
}

// As the tool's log (CliJoin_test): the window's log of a join through a
// quarter of a million candidates that do not agree holds a few hundred lines,
// and the result shows as the join ends.
void TMainWindowTest::ALaterPartOfNothingButCandidatesKeepsTheLogSmall() {
  // 2^18 is 262144, the quarter of a million candidates.
  constexpr std::size_t Candidates = std::size_t{1} << 18;
  TWindowKit kit;
  // Part a's last time code, 01:00:00.00, is where b's headers start; b is made of Candidates
  // headers only.
  const std::string a = kit.Stream("a.mpg", 3200, {{0, "00:00:00.00"}, {3000, "01:00:00.00"}}, 1);
  const std::string b =
      kit.Dir.Write("b.mpg", MakeHeadersOnlyPart(Candidates, "01:00:00.00", "01:00:01.00"));
  kit.Add(a);
  kit.Add(b);
  kit.SetTarget(kit.Dir.File("film.mpg"));
  kit.Dialogs.AskAnswers = {true};  // the seam is not proven
  const qsizetype mark = kit.Log().size();
  kit.Join();
  const QStringList log = kit.LogFrom(mark);
  QVERIFY2(log.size() < 2000, qPrintable(QString::number(log.size())));
  // Beyond MaxKeptCandidates, the rest are summed up in one line with their count, 262144 less
  // those kept.
  QVERIFY(log.contains(QString("… %1 weitere Überlappungen, die nicht übereinstimmen, übergangen.")
                           .arg(Candidates - MaxKeptCandidates)));
  QVERIFY(log.last().startsWith("Größe der erstellten Datei: "));
  // The window is idle again once the join ends.
  QVERIFY(!kit.Window.Busy());
}

void TMainWindowTest::JoinFromTheWindowLogsEveryStepAndFillsTheGauge() {
  TWindowKit kit;
  const std::string a = kit.PartA(), b = kit.PartB(), target = kit.Dir.File("film.mpg");
  kit.Add(b);
  kit.Add(a);
  kit.SetTarget(target);
  const qsizetype mark = kit.Log().size();
  kit.Join();
  QCOMPARE(kit.LogFrom(mark), QStringList({"Analyse Timecodes",
                                           Rule,
                                           "Datei 1: " + Q(a),
                                           "Erster Timecode : 00:00:00.00 bei 8",
                                           "",
                                           "Datei 2: " + Q(b),
                                           "Suche Timecode 00:00:20.00",
                                           "",
                                           "Gefunden: 00:00:20.00",
                                           "",
                                           "Gefunden bei: 9",
                                           "Überlappung geprüft: 9992 Byte stimmen überein.",
                                           "",
                                           "Kopiert werden:",
                                           Rule,
                                           "Byte: 0 bis 90008",
                                           "Byte: 9 bis 100000",
                                           "",
                                           "Voraussichtliche Größe: 185 kb",
                                           "",
                                           "Kopieren",
                                           Rule,
                                           Q(a) + " - Byte 0 bis 90008",
                                           Q(b) + " - Byte 9 bis 100000",
                                           "Kopieren abgeschlossen.",
                                           "",
                                           "Größe der erstellten Datei: 185 kB"}));
  // Part a gives bytes 0 to 90008, which is 90009 bytes, and b gives bytes 9 onward, 99991 more,
  // for 190000 in all.
  QCOMPARE(FileSizeBytes(target), std::uint64_t(90009 + 99991));
  // The plan's size, which counts the range to the end one byte longer.
  QCOMPARE(kit.Window.ProgressGauge->Total(), std::uint64_t(90009 + 99992));
  QCOMPARE(kit.Window.ProgressGauge->Done(), kit.Window.ProgressGauge->Total());
  // A successful join shows no report dialog.
  QCOMPARE(kit.Dialogs.Reports.size(), 0);
}

void TMainWindowTest::MissingSeamStopsTheJoinAndGivesTheButtonsBack() {
  TWindowKit kit;
  kit.Add(kit.PartA());
  // Its first GOP lies before A's end, but A's last time code is not in it.
  kit.Add(kit.Stream("c.mpg", 50000, {{0, "00:00:15.00"}, {30000, "00:00:25.00"}}));
  kit.SetTarget(kit.Dir.File("out.mpg"));
  QCOMPARE(kit.Buttons(), QString("1011"));
  kit.Join();
  // Only the last log line is compared.
  QCOMPARE(kit.Log().mid(kit.Log().size() - 1),
           QStringList({"Der Timecode wurde nicht gefunden. Der Vorgang wird abgebrochen."}));
  // The stopped join never creates the target.
  QVERIFY(!FileExists(kit.Dir.File("out.mpg")));
  // The buttons are as they were before the join.
  QCOMPARE(kit.Buttons(), QString("1011"));
  QCOMPARE(kit.Dialogs.Reports.size(), 0);
  // Nothing was copied, so the gauge stays at 0.
  QCOMPARE(kit.Window.ProgressGauge->PercentDone(), 0);
}

QTEST_MAIN(TMainWindowTest)
#include "MainWindow_test.moc"
