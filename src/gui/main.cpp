#include <QApplication>

#include "gui/Application.h"
#include "gui/MainWindow.h"
#include "gui/QtDialogs.h"

int main(int argc, char* argv[]) {
  using namespace morlint;
  QApplication platform(argc, argv);
  TQtDialogs dialogs;
  TApplication application(dialogs);
  TMainWindow window(application);
  window.show();
  return platform.exec();
}
