// The default error report, the window after it, closing during an operation and
// files dropped onto the window.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "ReadGate.h"
#include "WindowKit.h"
#include "core/host/Host.h"
#include "core/io/FileSize.h"
#include "core/text/LogWords.h"
#include "gui/AppTitle.h"
#include "gui/GaugeWidget.h"

using namespace morlint;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

QString Title() { return ApplicationTitle(QCoreApplication::applicationFilePath()); }

}  // namespace

class TErrorsTest : public QObject {
  Q_OBJECT

 private slots:
  void ReportIsCaptionedWithTheTitleAndEndsWithADot();
  void APartWithoutTimecodesIsRefusedInTheLogNotInADialog();
  void AFailedJoinGivesTheButtonsBack();
  void AnUnprovenSeamIsAskedAboutBeforeWriting_data();
  void AnUnprovenSeamIsAskedAboutBeforeWriting();
  void APartChangedSinceItWasAddedIsRefusedAndSurveyedAgain();
  void ClosingDuringAnOperationAsksWhetherToStop_data();
  void ClosingDuringAnOperationAsksWhetherToStop();
  void ClosingWhenIdleClosesAtOnce();
  void DroppedFilesAreAddedOneAfterAnother();
  void DropsAreRefusedWhileASurveyRuns();
};

void TErrorsTest::ReportIsCaptionedWithTheTitleAndEndsWithADot() {
  TWindowKit kit;
  kit.Add(kit.PartA());
  kit.SetTarget(kit.Dir.File("missing-folder/out.mpg"));
  kit.Add(kit.PartB());
  kit.Join();
  QCOMPARE(kit.Dialogs.Reports.size(), 1);
  QCOMPARE(kit.Dialogs.Reports[0].Caption, Title());
  // The error names its file.
  QCOMPARE(kit.Dialogs.Reports[0].Text,
           Q(kit.Dir.File("missing-folder/out.mpg")) + ": Datei nicht gefunden.");
  QVERIFY(!Title().isEmpty());
  QVERIFY(Title()[0].isUpper());
}

// A part without time codes is no error: it goes to the end of the list and
// the log and the tooltip say why "Kopieren" stays off; no dialog.
void TErrorsTest::APartWithoutTimecodesIsRefusedInTheLogNotInADialog() {
  TWindowKit kit;
  const std::string none = kit.Dir.File("nicht-da.mpg");
  kit.Add(none);  // no such file: both time codes "Kein"
  QCOMPARE(kit.Cell(1, 0), QString("Kein"));
  // Written once: a part written again after it was added is refused by the join.
  const std::string a = kit.PartA();
  kit.Add(a);
  kit.SetTarget(kit.Dir.File("out.mpg"));
  const QString why = Q(none) + " hat keinen Timecode: Die Datei existiert nicht.";
  QCOMPARE(kit.Dialogs.Reports.size(), 0);
  QCOMPARE(kit.PathAt(0), Q(a));
  QCOMPARE(kit.PathAt(1), Q(none));
  QCOMPARE(kit.Window.JoinButton->toolTip(), why);
  QCOMPARE(kit.Log().count(why), 1);
  QCOMPARE(kit.Buttons(), QString("1010"));

  kit.ClickCell(0, 1);
  kit.Window.RemoveButton->click();
  QCOMPARE(kit.Window.Session().Sources.size(), std::size_t(1));
  kit.Add(kit.PartB());
  QCOMPARE(kit.Buttons(), QString("1111"));  // the row that moved up stays chosen
  kit.Join();
  QCOMPARE(kit.Dialogs.Reports.size(), 0);
  QCOMPARE(kit.Log().last(), QString("Größe der erstellten Datei: 185 kB"));
}

void TErrorsTest::AFailedJoinGivesTheButtonsBack() {
  TWindowKit kit;
  kit.Add(kit.PartA());
  kit.Add(kit.PartB());
  kit.SetTarget(kit.Dir.File("missing-folder/out.mpg"));
  kit.ClickCell(0, 1);
  QString buttonsDuringReport;
  kit.Dialogs.OnReport = [&] { buttonsDuringReport = kit.Buttons(); };
  kit.Join();
  QCOMPARE(kit.Dialogs.Reports.size(), 1);
  QCOMPARE(buttonsDuringReport, QString("0000"));
  QCOMPARE(kit.Buttons(), QString("1111"));
  // The error is in the log too, after the lines up to it.
  QCOMPARE(kit.Log().last(), Q(kit.Dir.File("missing-folder/out.mpg")) + ": Datei nicht gefunden");
  QVERIFY(kit.Log().contains(Q(RuleLine)));
  QCOMPARE(kit.Window.ProgressGauge->PercentDone(), 0);
  QVERIFY(!kit.Window.Busy());

  // With a target that can be created the same list joins.
  kit.SetTarget(kit.Dir.File("out.mpg"));
  kit.Join();
  QCOMPARE(kit.Dialogs.Reports.size(), 1);
  QCOMPARE(FileSizeBytes(kit.Dir.File("out.mpg")), std::uint64_t(190000));
}

void TErrorsTest::AnUnprovenSeamIsAskedAboutBeforeWriting_data() {
  QTest::addColumn<bool>("yes");
  QTest::addColumn<bool>("targetExists");
  QTest::newRow("Nein") << false << false;
  QTest::newRow("Ja") << true << false;
  QTest::newRow("Nein, a typed target exists") << false << true;
  QTest::newRow("Ja, a typed target exists") << true << true;
}

// Two films whose time codes fit: after the plan, before anything is written,
// one question names the seam that is not proven and an existing target.
void TErrorsTest::AnUnprovenSeamIsAskedAboutBeforeWriting() {
  QFETCH(bool, yes);
  QFETCH(bool, targetExists);
  TWindowKit kit;
  const std::string a = kit.Stream("a.mpg", 30000, {{0, "00:00:00.00"}, {20000, "00:00:20.00"}}, 1);
  const std::string b = kit.Stream(
      "b.mpg", 30000, {{0, "00:00:10.00"}, {10000, "00:00:20.00"}, {25000, "00:00:30.00"}}, 2);
  kit.Add(a);
  kit.Add(b);
  const std::string target = kit.Dir.File("out.mpg");
  const std::vector<std::uint8_t> previous = {1, 2, 3};
  if (targetExists) {
    kit.Dir.Write("out.mpg", previous);
    kit.Window.TargetEdit->clear();  // the name offered
    QTest::keyClicks(kit.Window.TargetEdit, Q(target));
  } else {
    kit.SetTarget(target);
  }
  kit.Dialogs.AskAnswers = {yes};
  kit.Join();
  QCOMPARE(kit.Dialogs.Questions.size(), 1);
  QCOMPARE(kit.Dialogs.Questions[0].Caption, Title());
  const QString seam = "Die Naht zwischen " + Q(a) + " und " + Q(b) +
                       " ist nicht bewiesen: die Bytes ihrer Überlappung stimmen nicht überein.";
  QCOMPARE(kit.Dialogs.Questions[0].Text,
           targetExists ? seam + "\nDie Datei " + Q(target) +
                              " existiert bereits und wird ersetzt.\n\nTrotzdem verbinden?"
                        : seam + " Trotzdem verbinden?");
  // Asked with the plan in the log, and the warning in it.
  QVERIFY(kit.Log().contains("Kopiert werden:"));
  QVERIFY(kit.Log().contains("Warnung: " + seam));
  QCOMPARE(kit.Dialogs.Reports.size(), 0);
  QCOMPARE(kit.Dialogs.Warnings.size(), 0);
  QVERIFY(!kit.Window.Busy());
  if (!yes) {
    QCOMPARE(kit.Log().last(), QString("Der Vorgang wurde abgebrochen."));
    QVERIFY(!kit.Log().contains("Kopieren"));
    QCOMPARE(kit.Window.ProgressGauge->PercentDone(), 0);
    if (targetExists)
      QCOMPARE(ReadAll(target), previous);
    else
      QCOMPARE(kit.Files(), QStringList({"a.mpg", "b.mpg"}));
    return;
  }
  QVERIFY(kit.Log().contains("Kopieren abgeschlossen."));
  QVERIFY(FileSizeBytes(target) > previous.size());
}

void TErrorsTest::APartChangedSinceItWasAddedIsRefusedAndSurveyedAgain() {
  TWindowKit kit;
  const std::string a = kit.PartA(), b = kit.PartB();
  kit.Add(a);
  kit.Add(b);
  kit.SetTarget(kit.Dir.File("out.mpg"));
  // Another program cuts the second part by 1000 bytes after it was added.
  std::vector<std::uint8_t> cut = ReadAll(b);
  cut.resize(cut.size() - 1000);
  WriteAll(b, cut);
  const qsizetype mark = kit.Log().size();
  kit.Join();
  const QStringList after = kit.LogFrom(mark);
  QVERIFY(after.contains("Die Datei " + Q(b) +
                         " hat sich seit dem Hinzufügen geändert. Der Vorgang wird abgebrochen."));
  QVERIFY(after.contains("Quelldatei: " + Q(b)));  // surveyed again
  QVERIFY(!after.contains("Kopieren abgeschlossen."));
  QVERIFY(!QFileInfo::exists(Q(kit.Dir.File("out.mpg"))));
  QCOMPARE(kit.Window.Session().Sources.size(), std::size_t(2));
  QCOMPARE(kit.Dialogs.Reports.size(), 0);

  // The new survey holds: the join runs with the part as it is now.
  kit.Join();
  QVERIFY(kit.Log().contains("Kopieren abgeschlossen."));
}

void TErrorsTest::ClosingDuringAnOperationAsksWhetherToStop_data() {
  QTest::addColumn<bool>("join");
  QTest::addColumn<bool>("yes");
  QTest::newRow("survey, Ja") << false << true;
  QTest::newRow("survey, Nein") << false << false;
  QTest::newRow("join, Ja") << true << true;
  QTest::newRow("join, Nein") << true << false;
}

void TErrorsTest::ClosingDuringAnOperationAsksWhetherToStop() {
  QFETCH(bool, join);
  QFETCH(bool, yes);
  TWindowKit kit;
  kit.Add(kit.PartA());
  kit.SetTarget(kit.Dir.File("out.mpg"));
  const std::string b = kit.PartB();
  if (join) kit.Add(b);
  kit.Dialogs.AskAnswers = {yes};
  bool closedAtOnce = true;
  {
    TReadGate gate(kit, b, 0);  // the survey's or the search's first read
    if (join)
      kit.Window.JoinButton->click();
    else
      kit.Window.AddFiles({Q(b)});
    QVERIFY(gate.WaitHeld());
    kit.Window.close();
    closedAtOnce = !kit.Window.isVisible();
  }
  kit.WaitIdle();

  QVERIFY(!closedAtOnce);
  QCOMPARE(kit.Dialogs.Questions.size(), 1);
  QCOMPARE(kit.Dialogs.Questions[0].Caption, Title());
  QCOMPARE(kit.Dialogs.Questions[0].Text,
           QString("Der Vorgang läuft noch. Abbrechen und beenden?"));
  if (yes) {
    // Stopped at the next step, then closed.
    QCOMPARE(kit.Log().mid(kit.Log().size() - (join ? 1 : 2)),
             join ? QStringList({"Der Vorgang wurde abgebrochen."})
                  : QStringList({"Der Vorgang wurde abgebrochen.", ""}));
    QCOMPARE(kit.Window.Session().Sources.size(), std::size_t(join ? 2 : 1));
    QVERIFY(!kit.Window.isVisible());
  } else {
    QCOMPARE(kit.Log().last(), join ? QString("Größe der erstellten Datei: 185 kB") : QString());
    QVERIFY(!kit.Log().contains("Der Vorgang wurde abgebrochen."));
    QCOMPARE(kit.Window.Session().Sources.size(), std::size_t(2));
    QVERIFY(kit.Window.isVisible());
    QCOMPARE(kit.Buttons(), QString("1011"));
  }
}

void TErrorsTest::ClosingWhenIdleClosesAtOnce() {
  TWindowKit kit;
  QVERIFY(kit.Window.close());
  QVERIFY(!kit.Window.isVisible());
}

void TErrorsTest::DroppedFilesAreAddedOneAfterAnother() {
  TWindowKit kit;
  const std::string a = kit.PartA(), b = kit.PartB();
  QVERIFY(!Drop(kit.Window, {Q(kit.Dir.Path()), "https://example.org/film.mpg"}, {200, 250}));
  QVERIFY(Drop(kit.Window, {Q(b), Q(kit.Dir.Path()), Q(a)}, {200, 250}));  // the folder is left out
  kit.WaitIdle();
  QCOMPARE(kit.Window.Session().Sources.size(), std::size_t(2));

  QStringList added;
  for (const QString& line : kit.Log())
    if (line.startsWith("Quelldatei: ")) added.append(line);
  QCOMPARE(added, QStringList({"Quelldatei: " + Q(b), "Quelldatei: " + Q(a)}));
  QCOMPARE(kit.Log().size(), 12);  // two whole Add commands
  QCOMPARE(kit.PathAt(0), Q(a));
  QCOMPARE(kit.PathAt(1), Q(b));
  QVERIFY(kit.Window.SourceView->hasFocus());
  QCOMPARE(kit.Buttons(), QString("1011"));  // with the target offered
}

void TErrorsTest::DropsAreRefusedWhileASurveyRuns() {
  TWindowKit kit;
  const std::string a = kit.PartA(), b = kit.PartB();
  bool tookDrop = true;
  {
    TReadGate gate(kit, a, 0);
    kit.Window.AddFiles({Q(a)});
    QVERIFY(gate.WaitHeld());
    tookDrop = Drop(kit.Window, {Q(b)}, {200, 250});
  }
  kit.WaitIdle();
  QVERIFY(!tookDrop);
  QCOMPARE(kit.Window.Session().Sources.size(), std::size_t(1));
}

QTEST_MAIN(TErrorsTest)
#include "Errors_test.moc"
