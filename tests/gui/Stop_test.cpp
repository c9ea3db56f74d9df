// Stopping a survey or a join with the stop button or Esc, and the gauge
// after a join.

#include <QTimer>
#include <functional>

#include "WindowKit.h"
#include "core/FileSize.h"
#include "core/Host.h"
#include "gui/GaugeWidget.h"

using namespace morlint;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
const QString Stopped = Q(StoppedLine);

// Runs `check` at every event pass until it returns true once.
class TAtEventPass {
 public:
  explicit TAtEventPass(std::function<bool()> check) : mCheck(std::move(check)) {
    QObject::connect(&mTimer, &QTimer::timeout, [this] {
      if (mCheck()) mTimer.stop();
    });
    mTimer.start(0);
  }

 private:
  std::function<bool()> mCheck;
  QTimer mTimer;
};

// The user stops: by the button, which then reads "Abbrechen", or by Esc.
void PressStop(TWindowKit& kit, bool byEsc) {
  if (byEsc) {
    QTest::keyClick(&kit.Window, Qt::Key_Escape);
    return;
  }
  QCOMPARE(kit.Window.JoinButton->text(), QString("Abbrechen"));
  QVERIFY(kit.Window.JoinButton->isEnabled());
  kit.Window.JoinButton->click();
}

void AddStopData() {
  QTest::addColumn<bool>("byEsc");
  QTest::newRow("Abbrechen") << false;
  QTest::newRow("Esc") << true;
}

}  // namespace

class TStopTest : public QObject {
  Q_OBJECT

 private slots:
  void StopDuringTheSearchLeavesThePreviousTargetAsItWas_data() { AddStopData(); }
  void StopDuringTheSearchLeavesThePreviousTargetAsItWas();
  void StopDuringTheCopyEndsTheJoin_data() { AddStopData(); }
  void StopDuringTheCopyEndsTheJoin();
  void StoppedSurveyAddsNothingAndLeavesTheRestOut_data();
  void StoppedSurveyAddsNothingAndLeavesTheRestOut();
  void EscWithoutACommandDoesNothing();
  void GaugeShowsAHundredAfterACompletedJoin();
  void GaugeGoesBackToZeroWhenTheListOrTheTargetChanges_data();
  void GaugeGoesBackToZeroWhenTheListOrTheTargetChanges();
};

void TStopTest::StopDuringTheSearchLeavesThePreviousTargetAsItWas() {
  QFETCH(bool, byEsc);
  TWindowKit kit;
  kit.Window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&kit.Window));
  const std::vector<std::uint8_t> previous = {'a', 'l', 't', 0, 1, 2};
  const std::string target = kit.Dir.Write("film.mpg", previous);
  kit.Add(kit.PartA());
  kit.Add(kit.PartB());
  kit.Dialogs.AskAnswers = {true};
  kit.SetTarget(target);
  QCOMPARE(kit.Buttons(), QString("1011"));

  // The first event pass of a join is in the search for the seam.
  QString logAtStop;
  QTimer::singleShot(0, &kit.Window, [&] {
    logAtStop = kit.Log().last();
    PressStop(kit, byEsc);
  });
  const qsizetype mark = kit.Log().size();
  kit.Window.JoinButton->click();
  QCOMPARE(logAtStop, QString());  // after "Suche Timecode 00:00:20.00"
  QCOMPARE(kit.LogFrom(mark).mid(6), QStringList({"Suche Timecode 00:00:20.00", "", Stopped}));
  QCOMPARE(ReadAll(target), previous);
  QCOMPARE(kit.Files(), QStringList({"a.mpg", "b.mpg", "film.mpg"}));
  QCOMPARE(kit.Buttons(), QString("1011"));
  QCOMPARE(kit.Window.JoinButton->text(), QString("Kopieren"));
  QCOMPARE(kit.Dialogs.Reports.size(), 0);

  // The next join is not stopped by the last one's request.
  kit.Window.JoinButton->click();
  QCOMPARE(kit.Log().last(), QString("Größe der erstellten Datei: 185 kB"));
}

void TStopTest::StopDuringTheCopyEndsTheJoin() {
  QFETCH(bool, byEsc);
  TWindowKit kit;
  kit.Window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&kit.Window));
  kit.Add(kit.PartA());
  kit.Add(kit.PartB());
  kit.SetTarget(kit.Dir.File("film.mpg"));
  bool copying = false;
  const TAtEventPass stop([&] {
    if (kit.Window.ProgressGauge->Progress() == 0) return false;
    copying = kit.Log().contains("Kopieren");
    PressStop(kit, byEsc);
    return true;
  });
  kit.Window.JoinButton->click();
  QVERIFY(copying);
  QCOMPARE(kit.Log().last(), Stopped);
  QVERIFY(!kit.Log().contains("Kopieren abgeschlossen."));
  QCOMPARE(kit.Buttons(), QString("1011"));
  QCOMPARE(kit.Window.JoinButton->text(), QString("Kopieren"));
  QCOMPARE(kit.Dialogs.Reports.size(), 0);
  QVERIFY(kit.Window.ProgressGauge->PercentDone() < 100);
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
  const TAtEventPass stop([&] {
    if (!kit.Log().contains("Quelldatei: " + Q(b))) return false;
    PressStop(kit, false);
    return true;
  });
  if (dropped) {
    QVERIFY(Drop(kit.Window, files));
    QTRY_VERIFY(kit.Log().contains(Stopped));
  } else {
    kit.Dialogs.OpenAnswers.append(TFakeDialogs::TFiles(files));
    kit.Window.AddButton->click();
  }
  QCOMPARE(kit.LogFrom(6), QStringList({"Quelldatei: " + Q(b), Q(RuleLine),
                                        "Hole Timecodes. Bitte warten ...", Stopped, ""}));
  QCOMPARE(kit.Window.Session().Sources.size(), std::size_t(1));
  QCOMPARE(kit.Window.SourceGrid->Cell(0, 1), QString());
  QCOMPARE(kit.Buttons(), QString("1010"));
  QCOMPARE(kit.Window.JoinButton->text(), QString("Kopieren"));

  // Added again, it is surveyed in full.
  kit.Add(b);
  QCOMPARE(kit.Window.Session().Sources.size(), std::size_t(2));
}

void TStopTest::EscWithoutACommandDoesNothing() {
  TWindowKit kit;
  kit.Window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&kit.Window));
  kit.Add(kit.PartA());
  QTest::keyClick(&kit.Window, Qt::Key_Escape);
  kit.Add(kit.PartB());
  QCOMPARE(kit.Window.Session().Sources.size(), std::size_t(2));
  QVERIFY(!kit.Log().contains(Stopped));
}

void TStopTest::GaugeShowsAHundredAfterACompletedJoin() {
  TWindowKit kit;
  // Three parts whose ranges each leave 1023 bytes over whole blocks: the
  // copier counts none of them, so its count stays short of the maximum.
  constexpr std::size_t Blocks = 15 * 2048 + 1023;
  const std::string a =
      kit.Stream("a.mpg", 40000, {{0, "00:00:00.00"}, {Blocks - 9, "00:00:20.00"}}, 1);
  const std::string b =
      kit.Stream("b.mpg", 45000,
                 {{0, "00:00:10.00"}, {5000, "00:00:20.00"}, {5000 + Blocks, "00:00:40.00"}}, 2);
  const std::string c =
      kit.Stream("c.mpg", 3009 + Blocks,
                 {{0, "00:00:30.00"}, {3000, "00:00:40.00"}, {30000, "00:00:50.00"}}, 3);
  kit.Window.AddFiles({Q(a), Q(b), Q(c)});
  kit.SetTarget(kit.Dir.File("film.mpg"));
  QCOMPARE(kit.Buttons(), QString("1011"));
  kit.Window.JoinButton->click();
  QVERIFY(kit.Log().contains("Kopieren abgeschlossen."));
  QCOMPARE(kit.Window.ProgressGauge->PercentDone(), 100);
  QCOMPARE(kit.Window.ProgressGauge->Progress(), kit.Window.ProgressGauge->MaxValue());
  QCOMPARE(kit.Window.ProgressGauge->BarWidth(), kit.Window.ProgressGauge->width() - 2);

  // Also a join too small for the gauge's kilobytes.
  TWindowKit tiny;
  tiny.Window.AddFiles({Q(tiny.Stream("a.mpg", 600, {{0, "00:00:00.00"}, {300, "00:00:20.00"}})),
                        Q(tiny.Stream("b.mpg", 600, {{0, "00:00:20.00"}, {300, "00:00:40.00"}}))});
  tiny.SetTarget(tiny.Dir.File("film.mpg"));
  tiny.Window.JoinButton->click();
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
  kit.Window.JoinButton->click();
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
