#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include "gui/Application.h"
#include "gui/MainWindow.h"
#include "gui/QtDialogs.h"
#include "gui/Translations.h"

int main(int argc, char* argv[]) {
  using namespace morlint;
  QApplication platform(argc, argv);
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
  return platform.exec();
}
