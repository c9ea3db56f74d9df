#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/commands/CommandThread.h"
#include "core/commands/StopSignals.h"
#include "gui/Application.h"
#include "gui/CommandLine.h"
#include "gui/FileNames.h"
#include "gui/MainWindow.h"
#include "gui/QtDialogs.h"
#include "gui/Translations.h"

namespace {

// The options as a Qt program has them; the files are taken from argv itself.
void DescribeOptions(QCommandLineParser& parser) {
  parser.setApplicationDescription(QCoreApplication::translate(
      "main", "Verbindet die Teile einer MPEG-Aufnahme zu einer Datei, ohne neu zu kodieren."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(
      QCoreApplication::translate("main", "Dateien"),
      QCoreApplication::translate("main",
                                  "Die Teile, die hinzugefügt werden; nach -- auch Namen, "
                                  "die mit - beginnen."),
      QCoreApplication::translate("main", "[Dateien …] [-- Dateien …]"));
}

void NameApplication() {
  QCoreApplication::setApplicationName(QStringLiteral("morlint"));
  QCoreApplication::setApplicationVersion(QStringLiteral(MORLINT_VERSION));
}

// --help and --version answer on the terminal, also where no display is.
bool AsksForInformation(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "-h" || word == "--help" || word == "-?" || word == "--help-all" || word == "-v" ||
        word == "--version")
      return true;
  }
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  using namespace morlint;
  // Before the window: a signal then stops a join and removes its temporary
  // file; a closed pipe and a file-size limit are failed writes, not the end.
  InstallStopSignals();
  TWindowArguments arguments = SplitArguments(argc, argv);
  if (AsksForInformation(arguments.QtArgc, argv)) {
    QCoreApplication terminal(arguments.QtArgc, argv);
    NameApplication();
    InstallTranslations(terminal);
    QCommandLineParser parser;
    DescribeOptions(parser);
    parser.process(terminal);  // prints and exits
    return 0;
  }
  QApplication platform(arguments.QtArgc, argv);
  NameApplication();
  InstallTranslations(platform);
  // Qt has taken its own options out of argv; an unknown option is refused as
  // Qt programs refuse it.
  QCommandLineParser parser;
  DescribeOptions(parser);
  parser.process(platform);
  // The rest are files, with their bytes kept (QCoreApplication::arguments()
  // would lose those that are no UTF-8).
  const std::vector<std::string> files = CommandLineFiles(arguments.QtArgc, argv, arguments);
  // The desktop entry's name, so that Wayland and the task bar match the window to it.
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.morlint.Morlint"));
  QIcon icon;
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
    icon.addFile(QStringLiteral(":/icons/morlint-%1.png").arg(size), QSize(size, size));
  QApplication::setWindowIcon(icon);
  TQtDialogs dialogs;
  TApplication application(dialogs);
  TMainWindow window(application);
  window.show();

  // Files named on the command line are added in turn, as if chosen one after another.
  QStringList names;
  for (const std::string& file : files) names << FileNameText(file);
  if (!names.isEmpty()) QTimer::singleShot(0, &window, [&] { window.AddFiles(names); });
  int code = QApplication::exec();
  if (StopSignal() != 0) code = 128 + StopSignal();
  // An abandoned command still holds what it reads: no destructor may run under it.
  if (TCommandThread::AbandonedRunning() > 0) {
    std::fflush(nullptr);
    std::_Exit(code);
  }
  return code;
}
