#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>

#include "core/StopSignals.h"
#include "gui/Application.h"
#include "gui/MainWindow.h"
#include "gui/QtDialogs.h"
#include "gui/Translations.h"

int main(int argc, char* argv[]) {
  using namespace morlint;
  // Before the window: a signal then stops a join and removes its temporary file.
  InstallStopSignals();
  QApplication platform(argc, argv);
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

  // Files named on the command line are added in turn, as the open dialog
  // would give them: with their whole path.
  QStringList files;
  for (const QString& argument : QCoreApplication::arguments().mid(1))
    files << QFileInfo(argument).absoluteFilePath();
  if (!files.isEmpty()) QTimer::singleShot(0, &window, [&] { window.AddFiles(files); });
  const int code = QApplication::exec();
  return StopSignal() != 0 ? 128 + StopSignal() : code;
}
