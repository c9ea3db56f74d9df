#include <QApplication>
#include <csignal>

#include "gui/Application.h"
#include "gui/MainWindow.h"
#include "gui/QtDialogs.h"

int main(int argc, char* argv[]) {
  using namespace morlint;
  std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit is a failed write, not the end
  QApplication platform(argc, argv);
  TQtDialogs dialogs;
  TApplication application(dialogs);
  TMainWindow window(application);
  window.show();
  return platform.exec();
}
