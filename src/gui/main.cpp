#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <string>
#include <vector>

#include "core/StopSignals.h"
#include "gui/Application.h"
#include "gui/CommandLine.h"
#include "gui/FileNames.h"
#include "gui/MainWindow.h"
#include "gui/QtDialogs.h"
#include "gui/Translations.h"

int main(int argc, char* argv[]) {
  using namespace morlint;
  // Before the window: a signal then stops a join and removes its temporary
  // file; a closed pipe and a file-size limit are failed writes, not the end.
  InstallStopSignals();
  TWindowArguments arguments = SplitArguments(argc, argv);
  QApplication platform(arguments.QtArgc, argv);
  // Qt has taken its own options out of argv; the rest are files, with their
  // bytes kept (QCoreApplication::arguments() would lose those that are no UTF-8).
  const std::vector<std::string> files = CommandLineFiles(arguments.QtArgc, argv, arguments);
  // The desktop entry's name, so that Wayland and the task bar match the window to it.
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.morlint.Morlint"));
  QIcon icon;
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
    icon.addFile(QStringLiteral(":/icons/morlint-%1.png").arg(size), QSize(size, size));
  QApplication::setWindowIcon(icon);
  InstallGermanTranslations(platform);
  TQtDialogs dialogs;
  TApplication application(dialogs);
  TMainWindow window(application);
  window.show();

  // Files named on the command line are added in turn, as if chosen one after another.
  QStringList names;
  for (const std::string& file : files) names << FileNameText(file);
  if (!names.isEmpty()) QTimer::singleShot(0, &window, [&] { window.AddFiles(names); });
  const int code = QApplication::exec();
  return StopSignal() != 0 ? 128 + StopSignal() : code;
}
