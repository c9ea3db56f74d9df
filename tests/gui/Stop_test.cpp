// Stopping a survey or a join with the stop button or Esc while a read blocks,
// and the gauge after a join.

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStatusBar>
#include <functional>
#include <optional>

#include "ReadGate.h"
#include "WindowKit.h"
#include "core/commands/CommandThread.h"
#include "core/host/Host.h"
#include "core/io/FileSize.h"
#include "core/text/LogWords.h"
#include "gui/GaugeWidget.h"

using namespace morlint;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
const QString Stopped = Q(StoppedLine);

// The user stops: by the button, which then reads "Abbrechen", or by Esc.
// Until the core sees it, the window says that it stops.
void PressStop(TWindowKit& kit, bool byEsc) {
  if (byEsc) {
    QTest::keyClick(&kit.Window, Qt::Key_Escape);
  } else {
    QCOMPARE(kit.Window.JoinButton->text().remove('&'), QString("Abbrechen"));
    QVERIFY(kit.Window.JoinButton->isEnabled());
    kit.Window.JoinButton->click();
  }
  QCOMPARE(kit.Window.statusBar()->currentMessage(), QString("Wird abgebrochen …"));
  QVERIFY(!kit.Window.JoinButton->isEnabled());
}

void AddStopData() {
  QTest::addColumn<bool>("byEsc");
  QTest::newRow("Abbrechen") << false;
  QTest::newRow("Esc") << true;
}

void Activate(QWidget& window) {
  window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window));
}

}  // namespace

class TStopTest : public QObject {
  Q_OBJECT

 private slots:
  void StopDuringABlockedReadOfTheSearchLeavesThePreviousTarget_data() { AddStopData(); }
  void StopDuringABlockedReadOfTheSearchLeavesThePreviousTarget();
  void StopDuringTheCopyEndsTheJoinAndEmptiesTheBar_data() { AddStopData(); }
  void StopDuringTheCopyEndsTheJoinAndEmptiesTheBar();
  void StoppedSurveyAddsNothingAndLeavesTheRestOut_data();
  void StoppedSurveyAddsNothingAndLeavesTheRestOut();
  void AStopWhileAReadHangsEndsWithinASecond_data();
  void AStopWhileAReadHangsEndsWithinASecond();
  void EscWithoutACommandDoesNothing();
  void GaugeShowsAHundredAfterACompletedJoin();
  void GaugeGoesBackToZeroWhenTheListOrTheTargetChanges_data();
  void GaugeGoesBackToZeroWhenTheListOrTheTargetChanges();
};

void TStopTest::StopDuringABlockedReadOfTheSearchLeavesThePreviousTarget() {
  QFETCH(bool, byEsc);
  TWindowKit kit;
  Activate(kit.Window);
  const std::vector<std::uint8_t> previous = {'a', 'l', 't', 0, 1, 2};
  const std::string target = kit.Dir.Write("film.mpg", previous);
  const std::string b = kit.PartB();
  kit.Add(kit.PartA());
  kit.Add(b);
  kit.Dialogs.AskAnswers = {true};
  kit.SetTarget(target);
  QCOMPARE(kit.Buttons(), QString("1011"));

  const qsizetype mark = kit.Log().size();
  {
    TReadGate gate(kit, b, 0);  // the search's first read of the later part
    kit.Window.JoinButton->click();
    QVERIFY(gate.WaitHeld());
    QCOMPARE(kit.LogFrom(mark).mid(6), QStringList({"Suche Timecode 00:00:20.00", ""}));
    PressStop(kit, byEsc);
    // The read still blocks: the window goes on, and says it stops.
    kit.Window.resize(kit.Window.width() + 50, kit.Window.height());
    QCoreApplication::processEvents();
    QVERIFY(kit.Window.Busy());
    QCOMPARE(kit.Window.statusBar()->currentMessage(), QString("Wird abgebrochen …"));
  }
  kit.WaitIdle();
  QCOMPARE(kit.LogFrom(mark).mid(6), QStringList({"Suche Timecode 00:00:20.00", "", Stopped}));
  QCOMPARE(ReadAll(target), previous);
  QCOMPARE(kit.Files(), QStringList({"a.mpg", "b.mpg", "film.mpg"}));
  QCOMPARE(kit.Buttons(), QString("1011"));
  QCOMPARE(kit.Window.JoinButton->text().remove('&'), QString("Kopieren"));
  QCOMPARE(kit.Window.statusBar()->currentMessage(),
           QString("Abgebrochen; die Zieldatei ist unverändert."));
  QCOMPARE(kit.Dialogs.Reports.size(), 0);

  // The next join is not stopped by the last one's request.
  kit.Join();
  QCOMPARE(kit.Log().last(), QString("Größe der erstellten Datei: 185 kB"));
}

void TStopTest::StopDuringTheCopyEndsTheJoinAndEmptiesTheBar() {
  QFETCH(bool, byEsc);
  TWindowKit kit;
  Activate(kit.Window);
  const std::string a = kit.PartA();
  kit.Add(a);
  kit.Add(kit.PartB());
  kit.SetTarget(kit.Dir.File("film.mpg"));
  bool copying = false;
  {
    TReadGate gate(kit, a, 0, "Kopieren");  // the copy's first read
    kit.Window.JoinButton->click();
    QVERIFY(gate.WaitHeld());
    copying = kit.Log().contains("Kopieren");
    PressStop(kit, byEsc);
  }
  kit.WaitIdle();
  QVERIFY(copying);
  QCOMPARE(kit.Log().last(), Stopped);
  QVERIFY(!kit.Log().contains("Kopieren abgeschlossen."));
  QCOMPARE(kit.Buttons(), QString("1011"));
  QCOMPARE(kit.Dialogs.Reports.size(), 0);
  QCOMPARE(kit.Window.ProgressGauge->PercentDone(), 0);
}

void TStopTest::StoppedSurveyAddsNothingAndLeavesTheRestOut_data() {
  QTest::addColumn<bool>("dropped");
  QTest::newRow("open dialog") << false;
  QTest::newRow("drop") << true;
}

void TStopTest::StoppedSurveyAddsNothingAndLeavesTheRestOut() {
  QFETCH(bool, dropped);
  TWindowKit kit;
  const std::string a = kit.PartA(), b = kit.PartB();
  const std::string c = kit.Stream("c.mpg", 50000, {{0, "00:00:30.00"}, {30000, "00:00:50.00"}});
  const QStringList files = {Q(a), Q(b), Q(c)};
  {
    TReadGate gate(kit, b, 0);  // the survey of the second file
    if (dropped) {
      QVERIFY(Drop(kit.Window, files));
    } else {
      kit.Dialogs.OpenAnswers.append(TFakeDialogs::TFiles(files));
      kit.Window.AddButton->click();
    }
    QVERIFY(gate.WaitHeld());
    PressStop(kit, false);
  }
  kit.WaitIdle();
  QCOMPARE(kit.LogFrom(6), QStringList({"Quelldatei: " + Q(b), Q(RuleLine),
                                        "Hole Timecodes. Bitte warten ...", Stopped, ""}));
  QCOMPARE(kit.Window.Session().Sources.size(), std::size_t(1));
  QCOMPARE(kit.Rows(), 1);
  QCOMPARE(kit.Buttons(), QString("1010"));
  QCOMPARE(kit.Window.JoinButton->text().remove('&'), QString("Kopieren"));

  // Added again, it is surveyed in full.
  kit.Add(b);
  QCOMPARE(kit.Window.Session().Sources.size(), std::size_t(2));
}

void TStopTest::AStopWhileAReadHangsEndsWithinASecond_data() {
  QTest::addColumn<bool>("inTheCopy");
  QTest::newRow("search") << false;
  QTest::newRow("copy") << true;
}

// The read does not return until the test lets it go: the join is abandoned,
// its temporary file removed, the old film kept, and the next join runs at
// once while the abandoned one still hangs.
void TStopTest::AStopWhileAReadHangsEndsWithinASecond() {
  QFETCH(bool, inTheCopy);
  TWindowKit kit;
  Activate(kit.Window);
  const std::vector<std::uint8_t> previous = {'a', 'l', 't', 0, 1, 2};
  const std::string target = kit.Dir.Write("film.mpg", previous);
  const std::string a = kit.PartA(), b = kit.PartB();
  kit.Add(a);
  kit.Add(b);
  kit.Dialogs.AskAnswers = {true, true};
  kit.SetTarget(target);
  {
    std::optional<TReadGate> gate;
    if (inTheCopy)
      gate.emplace(kit, a, 0, "Kopieren");  // the copy's first read
    else
      gate.emplace(kit, b, 0);  // the search's first read of the later part
    kit.Window.JoinButton->click();
    QVERIFY(gate->WaitHeld());
    QElapsedTimer clock;
    clock.start();
    PressStop(kit, false);
    QSignalSpy idle(&kit.Window, &TMainWindow::Idle);
    QVERIFY(idle.wait(5000));
    const qint64 took = clock.elapsed();
    qInfo("stop while a read hangs: %lld ms", took);
    QVERIFY(took < 1000);
    QCOMPARE(kit.Log().last(), Stopped);
    QCOMPARE(ReadAll(target), previous);
    // No hidden file is left.
    QCOMPARE(QDir(QString::fromStdString(kit.Dir.Path()))
                 .entryList(QDir::Files | QDir::Hidden, QDir::Name),
             QStringList({"a.mpg", "b.mpg", "film.mpg"}));
    QCOMPARE(kit.Buttons(), QString("1011"));
    QVERIFY(TCommandThread::AbandonedRunning() > 0);

    kit.Join();
    QCOMPARE(kit.Log().last(), QString("Größe der erstellten Datei: 185 kB"));
  }
  // Let go, the abandoned join's late read and its end reach the window no more.
  QCOMPARE(kit.Log().last(), QString("Größe der erstellten Datei: 185 kB"));
  QCOMPARE(TCommandThread::AbandonedRunning(), 0);
}

void TStopTest::EscWithoutACommandDoesNothing() {
  TWindowKit kit;
  kit.Window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&kit.Window));
  kit.Add(kit.PartA());
  QTest::keyClick(&kit.Window, Qt::Key_Escape);
  QCOMPARE(kit.Window.statusBar()->currentMessage(), QString());
  kit.Add(kit.PartB());
  QCOMPARE(kit.Window.Session().Sources.size(), std::size_t(2));
  QVERIFY(!kit.Log().contains(Stopped));
}

void TStopTest::GaugeShowsAHundredAfterACompletedJoin() {
  TWindowKit kit;
  // Three parts whose ranges each end in a short block, the last one byte
  // short of the size the plan counts for it: the bar is full all the same.
  constexpr std::size_t Blocks = 15 * 2048 + 1023;
  const std::string a =
      kit.Stream("a.mpg", 40000, {{0, "00:00:00.00"}, {Blocks - 9, "00:00:20.00"}}, 1);
  const std::string b =
      kit.Stream("b.mpg", 45000,
                 {{0, "00:00:10.00"}, {5000, "00:00:20.00"}, {5000 + Blocks, "00:00:40.00"}}, 2);
  const std::string c =
      kit.Stream("c.mpg", 3009 + Blocks,
                 {{0, "00:00:30.00"}, {3000, "00:00:40.00"}, {30000, "00:00:50.00"}}, 3);
  kit.AddFiles({Q(a), Q(b), Q(c)});
  kit.SetTarget(kit.Dir.File("film.mpg"));
  QCOMPARE(kit.Buttons(), QString("1011"));
  // Their seams are not proven: the one question before the copy is answered "Ja".
  kit.Dialogs.AskAnswers = {true};
  kit.Join();
  QCOMPARE(kit.Dialogs.Questions.size(), 1);
  QVERIFY(kit.Log().contains("Kopieren abgeschlossen."));
  QCOMPARE(kit.Window.ProgressGauge->PercentDone(), 100);
  QCOMPARE(kit.Window.ProgressGauge->Done(), kit.Window.ProgressGauge->Total());
  QCOMPARE(kit.Window.ProgressGauge->BarWidth(), kit.Window.ProgressGauge->width() - 2);

  // Also a join smaller than one block.
  TWindowKit tiny;
  tiny.AddFiles({Q(tiny.Stream("a.mpg", 600, {{0, "00:00:00.00"}, {300, "00:00:20.00"}})),
                 Q(tiny.Stream("b.mpg", 600, {{0, "00:00:20.00"}, {300, "00:00:40.00"}}))});
  tiny.SetTarget(tiny.Dir.File("film.mpg"));
  tiny.Dialogs.AskAnswers = {true};
  tiny.Join();
  QVERIFY(tiny.Log().contains("Kopieren abgeschlossen."));
  QCOMPARE(tiny.Window.ProgressGauge->PercentDone(), 100);
}

void TStopTest::GaugeGoesBackToZeroWhenTheListOrTheTargetChanges_data() {
  QTest::addColumn<QString>("change");
  QTest::addColumn<int>("percent");
  QTest::newRow("a part added") << "add" << 0;
  QTest::newRow("a part removed") << "remove" << 0;
  QTest::newRow("a new target") << "target" << 0;
  QTest::newRow("a target typed") << "typed" << 0;
  QTest::newRow("the save dialog cancelled") << "cancel" << 100;
  QTest::newRow("an existing target kept") << "keep" << 100;
  QTest::newRow("an add cancelled") << "no add" << 100;
}

void TStopTest::GaugeGoesBackToZeroWhenTheListOrTheTargetChanges() {
  QFETCH(QString, change);
  QFETCH(int, percent);
  TWindowKit kit;
  kit.Add(kit.PartA());
  kit.Add(kit.PartB());
  kit.SetTarget(kit.Dir.File("film.mpg"));
  kit.Join();
  QCOMPARE(kit.Window.ProgressGauge->PercentDone(), 100);
  if (change == "add") {
    kit.Add(kit.Part(3));
  } else if (change == "remove") {
    kit.ClickCell(0, 1);
    kit.Window.RemoveButton->click();
  } else if (change == "target") {
    kit.SetTarget(kit.Dir.File("film2.mpg"));
  } else if (change == "typed") {
    QTest::keyClicks(kit.Window.TargetEdit, "x");
  } else if (change == "cancel") {
    kit.Window.TargetButton->click();
  } else if (change == "keep") {
    kit.Dialogs.AskAnswers = {false};
    kit.SetTarget(kit.Dir.File("film.mpg"));
    QCOMPARE(kit.Dialogs.Questions.size(), 1);
  } else if (change == "no add") {
    kit.Window.AddButton->click();
  }
  QCOMPARE(kit.Window.ProgressGauge->PercentDone(), percent);
}

QTEST_MAIN(TStopTest)
#include "Stop_test.moc"
