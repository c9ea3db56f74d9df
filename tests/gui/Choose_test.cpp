// Choosing parts and the target: several files from one open dialog, files
// dropped anywhere on the window or named by the program, the folder the
// dialogs start in, the question before an existing target is replaced, and
// why "Kopieren" is off.

#include <QDir>

#include <sys/stat.h>

#include "WindowKit.h"
#include "core/text/ReasonText.h"
#include "gui/GaugeWidget.h"
#include "gui/TimelineStrip.h"

using namespace morlint;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The "Quelldatei: " lines of the log, in order.
QStringList AddedFiles(const QStringList& log) {
  QStringList added;
  for (const QString& line : log)
    if (line.startsWith("Quelldatei: ")) added.append(line.mid(12));
  return added;
}

}  // namespace

class TChooseTest : public QObject {
  Q_OBJECT

 private slots:
  void SeveralFilesFromOneDialogAreAddedInTurn();
  void FilesGivenToTheWindowAreAddedAsAddWould();
  void DialogsStartInTheFolderLastUsedAlsoInTheNextRun();
  void AFolderThatHasGoneGivesTheWorkingFolder();
  void ExistingTargetIsReplacedOnlyAfterJa_data();
  void ExistingTargetIsReplacedOnlyAfterJa();
  void FilesDroppedOnTheLogOrTheTargetFieldAreAdded_data();
  void FilesDroppedOnTheLogOrTheTargetFieldAreAdded();
  void JoinButtonSaysWhyItIsOff_data();
  void JoinButtonSaysWhyItIsOff();
  void ANamedPipeAsTheTargetIsRefused();
  void ANewListIsOfferedAFreeNameBesideItsParts();
  void AJoinAsksWhenItsTargetExistsAsItStarts();
  void RemovingAllClearsTheTarget();
};

void TChooseTest::SeveralFilesFromOneDialogAreAddedInTurn() {
  TWindowKit many, single;
  const std::string a = many.PartA(), b = many.PartB();
  many.Dialogs.OpenAnswers.append(TFakeDialogs::TFiles({Q(b), Q(a)}));
  many.Window.AddButton->click();
  many.WaitIdle();
  // The same as choosing them one after another.
  single.Dialogs.OpenAnswers = {Q(single.PartB()), Q(single.PartA())};
  single.Window.AddButton->click();
  single.WaitIdle();
  single.Window.AddButton->click();
  single.WaitIdle();

  QCOMPARE(AddedFiles(many.Log()), QStringList({Q(b), Q(a)}));
  QCOMPARE(many.Log().size(), 12);  // two whole Add commands
  const QString folder = Q(many.Dir.Path());
  QCOMPARE(many.Log().join('\n').replace(folder, "DIR"),
           single.Log().join('\n').replace(Q(single.Dir.Path()), "DIR"));
  QCOMPARE(many.PathAt(0), Q(a));
  QCOMPARE(many.PathAt(1), Q(b));
  QCOMPARE(many.Dialogs.OpenFolders.size(), 1);  // one dialog for both
  QCOMPARE(many.Window.focusWidget(), many.Window.SourceView);
  QCOMPARE(many.Buttons(), single.Buttons());
}

void TChooseTest::FilesGivenToTheWindowAreAddedAsAddWould() {
  TWindowKit kit;
  const std::string a = kit.PartA(), b = kit.PartB(), missing = kit.Dir.File("fehlt.mpg");
  kit.AddFiles({Q(b), Q(missing), Q(a)});
  QCOMPARE(AddedFiles(kit.Log()), QStringList({Q(b), Q(missing), Q(a)}));
  QVERIFY(kit.Log().contains("Die Datei existiert nicht."));
  // The part without time codes goes to the end of the list; the log says why it blocks.
  QCOMPARE(kit.Dialogs.Reports.size(), 0);
  QCOMPARE(kit.Window.Session().Sources.size(), std::size_t(3));
  QCOMPARE(kit.PathAt(2), Q(missing));
  QVERIFY(kit.Log().contains(Q(missing) + " hat keinen Timecode: Die Datei existiert nicht."));
  QCOMPARE(kit.Dialogs.OpenFolders.size(), 0);
}

void TChooseTest::DialogsStartInTheFolderLastUsedAlsoInTheNextRun() {
  TWindowKit kit;
  const QString videos = Q(kit.Dir.Path()) + "/Videos", films = Q(kit.Dir.Path()) + "/Filme";
  QVERIFY(QDir().mkpath(videos) && QDir().mkpath(films));
  const std::string a = kit.Stream("Videos/teil1.mpg", 20000, {{0, "00:00:00.00"}});

  kit.Window.AddButton->click();  // cancelled: remembers nothing
  kit.Add(a);
  kit.SetTarget(kit.Dir.File("Filme/film"));
  kit.Window.AddButton->click();
  QCOMPARE(kit.Dialogs.OpenFolders, QStringList({QDir::currentPath(), QDir::currentPath(), films}));
  QCOMPARE(kit.Dialogs.SaveFolders, QStringList({videos}));

  // A new window, as in the next run, starts where the last one left off.
  TMainWindow next(kit.Application);
  next.AddClicked();
  next.TargetClicked();
  QCOMPARE(kit.Dialogs.OpenFolders.last(), films);
  QCOMPARE(kit.Dialogs.SaveFolders.last(), films);
}

void TChooseTest::AFolderThatHasGoneGivesTheWorkingFolder() {
  TWindowKit kit;
  const QString gone = Q(kit.Dir.Path()) + "/weg";
  QVERIFY(QDir().mkpath(gone));
  kit.Add((gone + "/teil1.mpg").toStdString());  // a name the survey finds missing
  kit.Window.AddButton->click();
  QVERIFY(QDir(gone).removeRecursively());
  kit.Window.AddButton->click();
  QCOMPARE(kit.Dialogs.OpenFolders, QStringList({QDir::currentPath(), gone, QDir::currentPath()}));
}

void TChooseTest::ExistingTargetIsReplacedOnlyAfterJa_data() {
  QTest::addColumn<QString>("chosen");
  QTest::addColumn<bool>("yes");
  QTest::addColumn<QString>("asked");   // the file asked about; "" for no question
  QTest::addColumn<QString>("target");  // afterwards
  QTest::newRow("existing, Ja") << "film.mpg" << true << "film.mpg"
                                << "film.mpg";
  QTest::newRow("existing, Nein") << "film.mpg" << false << "film.mpg"
                                  << "vorher.mpg";
  QTest::newRow("made by the extension rule, Ja") << "film" << true << "film.mpg"
                                                  << "film.mpg";
  QTest::newRow("made by the extension rule, Nein") << "film.avi" << false << "film.mpg"
                                                    << "vorher.mpg";
  QTest::newRow("chosen exists, its rule name not") << "clip.avi" << false << ""
                                                    << "clip.mpg";
}

void TChooseTest::ExistingTargetIsReplacedOnlyAfterJa() {
  QFETCH(QString, chosen);
  QFETCH(bool, yes);
  QFETCH(QString, asked);
  QFETCH(QString, target);
  TWindowKit kit;
  const QString dir = Q(kit.Dir.Path()) + "/";
  kit.Dir.Write("film.mpg", {1, 2, 3});
  kit.Dir.Write("film.avi", {4});
  kit.Dir.Write("clip.avi", {5});
  kit.SetTarget(kit.Dir.File("vorher.mpg"));
  QCOMPARE(kit.Dialogs.Questions.size(), 0);

  kit.Dialogs.AskAnswers = {yes};
  const qsizetype mark = kit.Log().size();
  kit.SetTarget((dir + chosen).toStdString());
  if (asked.isEmpty()) {
    QCOMPARE(kit.Dialogs.Questions.size(), 0);
  } else {
    QCOMPARE(kit.Dialogs.Questions.size(), 1);
    QCOMPARE(kit.Dialogs.Questions[0].Text,
             "Die Datei " + dir + asked + " existiert bereits. Soll sie ersetzt werden?");
  }
  QCOMPARE(kit.Window.TargetEdit->text(), dir + target);
  QCOMPARE(Q(kit.Window.Session().TargetFile), dir + target);
  QCOMPARE(kit.LogFrom(mark), QStringList({"Zieldatei: " + dir + target, ""}));
  // Choosing does not touch the file.
  QCOMPARE(ReadAll(kit.Dir.File("film.mpg")), std::vector<std::uint8_t>({1, 2, 3}));
}

void TChooseTest::FilesDroppedOnTheLogOrTheTargetFieldAreAdded_data() {
  QTest::addColumn<QString>("onto");
  QTest::newRow("log pane") << "log";
  QTest::newRow("target field") << "target";
  QTest::newRow("gauge") << "gauge";
  QTest::newRow("list") << "list";
  QTest::newRow("timeline") << "timeline";
}

void TChooseTest::FilesDroppedOnTheLogOrTheTargetFieldAreAdded() {
  QFETCH(QString, onto);
  TWindowKit kit;
  const std::string a = kit.PartA(), b = kit.PartB();
  kit.Window.TargetEdit->setText("/tmp/ziel.mpg");
  const QMap<QString, QWidget*> controls = {{"log", kit.Window.LogPane},
                                            {"target", kit.Window.TargetEdit},
                                            {"gauge", kit.Window.ProgressGauge},
                                            {"list", kit.Window.SourceView},
                                            {"timeline", kit.Window.Timeline}};
  QWidget* control = controls.value(onto);
  // The platform hands the drop to the widget under the pointer: a scroll area's viewport.
  QWidget* under = control;
  if (auto* area = qobject_cast<QAbstractScrollArea*>(control)) under = area->viewport();
  QVERIFY(Drop(*under, {Q(b), Q(a)}));
  kit.WaitIdle();
  QCOMPARE(kit.Window.Session().Sources.size(), std::size_t(2));
  QCOMPARE(AddedFiles(kit.Log()), QStringList({Q(b), Q(a)}));
  QCOMPARE(kit.Log().size(), 12);  // nothing pasted into the log
  QVERIFY(!kit.Window.LogPane->toPlainText().contains("file://"));
  QCOMPARE(kit.Window.TargetEdit->text(), QString("/tmp/ziel.mpg"));
}

void TChooseTest::JoinButtonSaysWhyItIsOff_data() {
  // Parts as "name first-last" in seconds, added in this order; "name -" has no time code.
  QTest::addColumn<QStringList>("parts");
  QTest::addColumn<bool>("target");
  QTest::addColumn<QString>("tooltip");  // {name} stands for the part's path
  const QString noTarget = "Zuerst mit „MPEG“ eine Zieldatei wählen.";
  const QString tooFew = "Mindestens zwei Teile hinzufügen.";
  QTest::newRow("nothing") << QStringList() << false << noTarget;
  QTest::newRow("a chain without a target")
      << QStringList({"a 0-20", "b 20-40"}) << false << noTarget;
  QTest::newRow("no part") << QStringList() << true << tooFew;
  QTest::newRow("one part") << QStringList({"a 0-20"}) << true << tooFew;
  // The chain rule itself is the core's (tests/core/Sources_test.cpp); the
  // window shows its reason.
  QTest::newRow("the second seam") << QStringList({"a 0-20", "b 20-40", "f 30-35"}) << true
                                   << "{f} liegt ganz in {b} und bringt nichts hinzu.";
  // a's GOPs are 20 s apart; c begins 30 s after a's last one.
  QTest::newRow("a gap") << QStringList({"a 0-20", "c 50-59"}) << true
                         << "Zwischen Teil 1 und Teil 2 fehlt ein Stück.";
  QTest::newRow("no time code") << QStringList({"x -", "a 0-20"}) << true
                                << "{x} hat keinen Timecode: Die Datei existiert nicht.";
  QTest::newRow("ready") << QStringList({"a 0-20", "b 20-40"}) << true << "";
}

void TChooseTest::JoinButtonSaysWhyItIsOff() {
  QFETCH(QStringList, parts);
  QFETCH(bool, target);
  QFETCH(QString, tooltip);
  TWindowKit kit;
  if (target) kit.SetTarget(kit.Dir.File("out.mpg"));
  const auto tc = [](int seconds) { return FormatTimecode({0, 0, seconds, 0}); };
  for (const QString& part : parts) {
    const std::string name = part.section(' ', 0, 0).toStdString() + ".mpg";
    const QString range = part.section(' ', 1);
    if (range == "-") {
      kit.Add(kit.Dir.File(name));  // missing: "Kein"
    } else {
      const int first = range.section('-', 0, 0).toInt(), last = range.section('-', 1).toInt();
      kit.Add(kit.Stream(name, 30000, {{0, tc(first)}, {20000, tc(last)}}));
    }
    tooltip.replace("{" + part.section(' ', 0, 0) + "}", Q(kit.Dir.File(name)));
  }
  if (!target) kit.Window.TargetEdit->clear();  // the name offered, taken away
  QCOMPARE(kit.Window.JoinButton->toolTip(), tooltip);
  QCOMPARE(kit.Window.JoinButton->isEnabled(), tooltip.isEmpty());
  // A fault of the parts is in the log too, once.
  if (!tooltip.isEmpty() && tooltip.contains(Q(kit.Dir.Path())))
    QCOMPARE(kit.Log().count(tooltip), 1);
}

// The target policy is the core's, as for the command-line tool: a named pipe
// is refused, chosen in the dialog or typed, and is never written.
void TChooseTest::ANamedPipeAsTheTargetIsRefused() {
  TWindowKit kit;
  kit.Add(kit.PartA());
  kit.Add(kit.PartB());
  const std::string pipe = kit.Dir.File("pipe.mpg");
  QCOMPARE(::mkfifo(pipe.c_str(), 0644), 0);
  const QString refusal = Q(TargetFaultText(TTargetFault::NotRegular, pipe));
  kit.Dialogs.AskAnswers = {true};  // replace the existing "file"
  kit.SetTarget(pipe);
  QCOMPARE(kit.Window.JoinButton->toolTip(), refusal);
  QVERIFY(!kit.Window.JoinButton->isEnabled());
  QVERIFY(kit.Log().contains(refusal));

  // Typed over a target that was accepted: "Kopieren" goes off with the same reason.
  kit.SetTarget(kit.Dir.File("out.mpg"));
  QVERIFY(kit.Window.JoinButton->isEnabled());
  kit.Window.TargetEdit->setText(Q(pipe));
  QVERIFY(!kit.Window.JoinButton->isEnabled());
  QCOMPARE(kit.Window.JoinButton->toolTip(), refusal);
  kit.Join();
  QCOMPARE(kit.Dialogs.Reports.size(), 0);
  QVERIFY(QFileInfo(Q(pipe)).exists() && !QFileInfo(Q(pipe)).isFile());
  QVERIFY(!kit.Window.Busy());
}

// The parts' own names are taken: the offer is the next free one, and it
// follows the first part until the user names the target.
void TChooseTest::ANewListIsOfferedAFreeNameBesideItsParts() {
  TWindowKit kit;
  const std::string b = kit.PartB();
  kit.Add(b);
  QCOMPARE(kit.Window.TargetEdit->text(), Q(kit.Dir.File("b (1).mpg")));
  kit.Add(kit.PartA());
  QCOMPARE(kit.Window.TargetEdit->text(), Q(kit.Dir.File("a (1).mpg")));
  QCOMPARE(Q(kit.Window.Session().TargetFile), Q(kit.Dir.File("a (1).mpg")));
  QVERIFY(kit.Window.JoinButton->isEnabled());
  kit.Window.TargetEdit->setText(Q(kit.Dir.File("typed.ts")));
  kit.Add(kit.Part(3));
  QCOMPARE(kit.Window.TargetEdit->text(), Q(kit.Dir.File("typed.ts")));
  QCOMPARE(kit.Dialogs.Questions.size(), 0);
}

// Whatever was said when the name was chosen, a file there as the join
// starts is asked about: one written since, by an earlier join or anyone.
void TChooseTest::AJoinAsksWhenItsTargetExistsAsItStarts() {
  TWindowKit kit;
  kit.Add(kit.PartA());
  kit.Add(kit.PartB());
  const std::string target = kit.Window.Session().TargetFile;
  const QString question =
      "Die Datei " + Q(target) + " existiert bereits. Soll sie ersetzt werden?";
  kit.Join();
  QCOMPARE(kit.Dialogs.Questions.size(), 0);  // new: nothing to ask
  const std::vector<std::uint8_t> joined = ReadAll(target);
  QVERIFY(!joined.empty());

  kit.Join();  // the same join again, "Nein"
  QCOMPARE(kit.Dialogs.Questions.size(), 1);
  QCOMPARE(kit.Dialogs.Questions[0].Text, question);
  kit.Dialogs.AskAnswers = {true};
  WriteAll(target, {7});
  kit.Join();  // "Ja"
  QCOMPARE(kit.Dialogs.Questions.size(), 2);
  QCOMPARE(ReadAll(target), joined);

  // Chosen while it did not exist, written by someone else before the join.
  const std::string chosen = kit.Dir.File("neu.mpg");
  kit.SetTarget(chosen);
  QCOMPARE(kit.Dialogs.Questions.size(), 2);
  WriteAll(chosen, {1, 2, 3});
  kit.Join();  // "Nein"
  QCOMPARE(kit.Dialogs.Questions.size(), 3);
  QCOMPARE(kit.Dialogs.Questions[2].Text,
           "Die Datei " + Q(chosen) + " existiert bereits. Soll sie ersetzt werden?");
  QCOMPARE(ReadAll(chosen), std::vector<std::uint8_t>({1, 2, 3}));
}

void TChooseTest::RemovingAllClearsTheTarget() {
  TWindowKit kit;
  kit.Add(kit.PartA());
  kit.Add(kit.PartB());
  kit.SetTarget(kit.Dir.File("film.mpg"));
  kit.Window.RemoveAllAction->trigger();
  QCOMPARE(kit.Window.TargetEdit->text(), QString());
  QCOMPARE(kit.Window.Session().TargetFile, std::string());
  // The next list is offered a name of its own.
  kit.Add(kit.PartB());
  QCOMPARE(kit.Window.TargetEdit->text(), Q(kit.Dir.File("b (1).mpg")));
}

QTEST_MAIN(TChooseTest)
#include "Choose_test.moc"
