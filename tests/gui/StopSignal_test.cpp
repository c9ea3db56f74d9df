// SIGTERM, SIGHUP and SIGINT stop the window as they stop the command-line
// tool: a join ends, leaves no hidden file and the old film as it was, and the
// window closes; an idle window closes at once. Its own program: the handlers
// and the first signal stay for the whole process. And the real program's
// --help and --version, which answer without opening a window.

#include <QDir>
#include <QProcess>
#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>

#include "ReadGate.h"
#include "WindowKit.h"
#include "core/commands/StopSignals.h"
#include "core/host/Host.h"
#include "core/text/LogWords.h"
#include "gui/GaugeWidget.h"

using namespace morlint;

namespace {

// Every name in the folder, hidden ones too.
QStringList AllFiles(const TWindowKit& kit) {
  return QDir(QString::fromStdString(kit.Dir.Path()))
      .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// True once the process has its handler for `signal` in place.
bool Catches(qint64 pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("SigCgt:"))
      return std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1;
  return false;
}

}  // namespace

class TStopSignalTest : public QObject {
  Q_OBJECT

 private slots:
  void AnIdleWindowClosesOnTheSignal();
  void ASignalDuringTheCopyStopsTheJoinAndClosesTheWindow();
  void HelpAndVersionPrintAndExit_data();
  void HelpAndVersionPrintAndExit();
};

// The real program, as a desktop session ends it.
void TStopSignalTest::AnIdleWindowClosesOnTheSignal() {
  TTempDir home;
  QProcess window;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("XDG_CONFIG_HOME", QString::fromStdString(home.Path()));
  window.setProcessEnvironment(environment);
  window.start(QStringLiteral(MORLINT_WINDOW_PROGRAM), {});
  QVERIFY(window.waitForStarted());
  QTRY_VERIFY_WITH_TIMEOUT(Catches(window.processId(), SIGTERM), 60000);
  ::kill(static_cast<pid_t>(window.processId()), SIGTERM);
  QVERIFY(window.waitForFinished(60000));
  QCOMPARE(window.exitStatus(), QProcess::NormalExit);
  QCOMPARE(window.exitCode(), 128 + SIGTERM);
}

void TStopSignalTest::ASignalDuringTheCopyStopsTheJoinAndClosesTheWindow() {
  InstallStopSignals();
  TWindowKit kit;
  const std::vector<std::uint8_t> previous = {'a', 'l', 't'};
  const std::string target = kit.Dir.Write("film.mpg", previous);
  const std::string a = kit.PartA();
  kit.Add(a);
  kit.Add(kit.PartB());
  kit.Dialogs.AskAnswers = {true};
  kit.SetTarget(target);
  QStringList whileCopying;
  {
    TReadGate gate(kit, a, 0, "Kopieren");  // the copy's first read
    kit.Window.JoinButton->click();
    QVERIFY(gate.WaitHeld());
    whileCopying = AllFiles(kit);
    std::raise(SIGTERM);
  }
  kit.WaitIdle();
  QCOMPARE(whileCopying.size(), 4);  // the hidden file was there
  QCOMPARE(StopSignal(), SIGTERM);
  QCOMPARE(kit.Log().last(), QString::fromStdString(StoppedLine));
  QVERIFY(!kit.Log().contains("Kopieren abgeschlossen."));
  QCOMPARE(ReadAll(target), previous);
  QCOMPARE(AllFiles(kit), QStringList({"a.mpg", "b.mpg", "film.mpg"}));
  QVERIFY(!kit.Window.isVisible());
}

void TStopSignalTest::HelpAndVersionPrintAndExit_data() {
  QTest::addColumn<QString>("option");
  QTest::addColumn<QString>("printed");
  QTest::newRow("--help") << "--help"
                          << "--version";
  QTest::newRow("-h") << "-h"
                      << "Dateien";
  QTest::newRow("--version") << "--version" << QString("morlint ") + MORLINT_VERSION;
}

void TStopSignalTest::HelpAndVersionPrintAndExit() {
  QFETCH(QString, option);
  QFETCH(QString, printed);
  QProcess program;
  // No display at all: the answer needs none.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("QT_QPA_PLATFORM");
  environment.remove("DISPLAY");
  environment.remove("WAYLAND_DISPLAY");
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(MORLINT_WINDOW_PROGRAM), {option});
  QVERIFY(program.waitForFinished(60000));
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QCOMPARE(program.exitCode(), 0);
  const QString out = QString::fromUtf8(program.readAllStandardOutput());
  QVERIFY2(out.contains(printed), qPrintable(out));
}

QTEST_MAIN(TStopSignalTest)
#include "StopSignal_test.moc"
