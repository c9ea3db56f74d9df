// The preview of the seams reads the ends of parts that follow on, off the
// window's thread: while such a read blocks the window goes on, and "Kopieren"
// waits for the seams; a list changed meanwhile gets its own seams, never the
// old list's; a list whose seams were read shows them at once.

#include <QStatusBar>
#include <QTimer>

#include "ReadGate.h"
#include "WindowKit.h"
#include "gui/TimelineStrip.h"

using namespace morlint;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

const QString Reading = "Die Nähte werden noch gelesen …";
const QString AGap = "Zwischen Teil 1 und Teil 2 fehlt ein Stück.";

// a's GOPs are 20 s long: b follows on 20 s after a's last header, c leaves a gap.
std::string PartA(const TWindowKit& kit) {
  return kit.Stream("a.mpg", 30000, {{0, "00:00:00.00"}, {20000, "00:00:20.00"}}, 1);
}
std::string FollowingB(const TWindowKit& kit) {
  return kit.Stream("b.mpg", 30000, {{0, "00:00:40.00"}, {20000, "00:01:00.00"}}, 2);
}
std::string GapC(const TWindowKit& kit) {
  return kit.Stream("c.mpg", 30000, {{0, "00:01:00.00"}, {20000, "00:01:20.00"}}, 3);
}

// Adds without waiting for the preview after the survey.
void StartAdd(TWindowKit& kit, const std::string& path) {
  kit.Dialogs.OpenAnswers.append(Q(path));
  kit.Window.AddButton->click();
}

QList<TSeamKind> Kinds(const TWindowKit& kit) {
  QList<TSeamKind> kinds;
  for (const TSeam& seam : kit.Window.Timeline->Seams()) kinds.append(seam.Kind);
  return kinds;
}

}  // namespace

class TPreviewTest : public QObject {
  Q_OBJECT

 private slots:
  void ABlockedPreviewLeavesTheWindowRunningAndItsSeamsComeWhenReleased();
  void AListChangedDuringTheReadGetsItsOwnSeams();
  void AListWhoseSeamsWereReadShowsThemAtOnce();
};

void TPreviewTest::ABlockedPreviewLeavesTheWindowRunningAndItsSeamsComeWhenReleased() {
  TWindowKit kit;
  kit.Window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&kit.Window));
  const std::string a = PartA(kit);
  kit.SetTarget(kit.Dir.File("film.mpg"));
  kit.Add(a);
  {
    TReadGate gate(kit, a, 0);  // the preview's first read of the earlier part
    StartAdd(kit, FollowingB(kit));
    QVERIFY(gate.WaitHeld());

    // The survey has ended; the seam is not read yet, so "Kopieren" waits.
    QVERIFY(!kit.Window.Busy());
    QVERIFY(kit.Window.SeamsPending());
    QCOMPARE(kit.Rows(), 2);
    QCOMPARE(Kinds(kit), QList<TSeamKind>({TSeamKind::Unknown}));
    QCOMPARE(kit.Window.JoinButton->text().remove('&'), QString("Kopieren"));
    QVERIFY(!kit.Window.JoinButton->isEnabled());
    QVERIFY(!kit.Window.JoinAction->isEnabled());
    QCOMPARE(kit.Window.JoinButton->toolTip(), Reading);
    kit.Window.JoinClicked();  // as Ctrl+Enter would
    QVERIFY(!kit.Window.Busy());

    // The window's loop runs: a timer fires, a click chooses a row, Esc stops nothing.
    bool fired = false;
    QTimer::singleShot(20, &kit.Window, [&fired] { fired = true; });
    QTRY_VERIFY(fired);
    kit.ClickCell(0, 0);
    QCOMPARE(kit.Window.SelectedIndex(), 0);
    QVERIFY(kit.Window.RemoveButton->isEnabled());
    QTest::keyClick(&kit.Window, Qt::Key_Escape);
    QCOMPARE(kit.Window.statusBar()->currentMessage(), QString());
    QVERIFY(kit.Window.SeamsPending());
  }
  kit.WaitIdle();
  QVERIFY(!kit.Window.SeamsPending());
  QCOMPARE(Kinds(kit), QList<TSeamKind>({TSeamKind::FollowsOn}));
  QVERIFY(kit.Window.JoinButton->isEnabled());
  QCOMPARE(kit.Window.JoinButton->toolTip(), QString());
  kit.Join();
  QVERIFY(kit.Log().contains("Kopieren abgeschlossen."));
}

// The read held belongs to a list with a gap; the list is changed into one
// that follows on before the read returns. The gap is never shown, logged or
// blocks, and the change itself, a survey too, does not wait for the read.
void TPreviewTest::AListChangedDuringTheReadGetsItsOwnSeams() {
  TWindowKit kit;
  const std::string a = PartA(kit);
  kit.SetTarget(kit.Dir.File("film.mpg"));
  kit.Add(a);
  {
    TReadGate gate(kit, a, 0);
    StartAdd(kit, GapC(kit));
    QVERIFY(gate.WaitHeld());
    kit.ClickCell(0, 1);
    kit.Window.RemoveButton->click();
    QCOMPARE(kit.Rows(), 1);
    QCOMPARE(Kinds(kit), QList<TSeamKind>());
    QVERIFY(!kit.Window.SeamsPending());  // one part: no seam to read
    QCOMPARE(kit.Window.JoinButton->toolTip(), QString("Mindestens zwei Teile hinzufügen."));

    StartAdd(kit, FollowingB(kit));
    QTRY_VERIFY_WITH_TIMEOUT(kit.Rows() == 2, 60000);
    QVERIFY(kit.Window.SeamsPending());  // behind the read that is held
    QCOMPARE(Kinds(kit), QList<TSeamKind>({TSeamKind::Unknown}));
  }
  kit.WaitIdle();
  QCOMPARE(Kinds(kit), QList<TSeamKind>({TSeamKind::FollowsOn}));
  QVERIFY(kit.Window.JoinButton->isEnabled());
  QVERIFY(!kit.Log().contains(AGap));
}

// Each pair is read once: a list that comes back to pairs already read, here
// with the read of the earlier part held, has its seams at once.
void TPreviewTest::AListWhoseSeamsWereReadShowsThemAtOnce() {
  TWindowKit kit;
  const std::string a = PartA(kit);
  const std::string b = FollowingB(kit);
  kit.SetTarget(kit.Dir.File("film.mpg"));
  kit.Add(a);
  kit.Add(b);
  QCOMPARE(Kinds(kit), QList<TSeamKind>({TSeamKind::FollowsOn}));
  kit.Add(kit.Stream("d.mpg", 30000, {{0, "00:02:00.00"}, {20000, "00:02:20.00"}}, 4));
  QCOMPARE(Kinds(kit), QList<TSeamKind>({TSeamKind::FollowsOn, TSeamKind::Gap}));

  TReadGate gate(kit, a, 0);
  kit.ClickCell(0, 2);
  kit.Window.RemoveButton->click();
  QVERIFY(!kit.Window.SeamsPending());
  QCOMPARE(Kinds(kit), QList<TSeamKind>({TSeamKind::FollowsOn}));
  QVERIFY(kit.Window.JoinButton->isEnabled());
}

QTEST_MAIN(TPreviewTest)
#include "Preview_test.moc"
