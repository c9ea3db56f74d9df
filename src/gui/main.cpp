#include <QApplication>

#include "Application.h"
#include "Haupt.h"
#include "QtDialogs.h"

int main(int argc, char* argv[]) {
  QApplication platform(argc, argv);
  TQtDialogs dialogs;
  TApplication application(dialogs);
  TForm1 Form1(application);
  Form1.show();
  return platform.exec();
}
