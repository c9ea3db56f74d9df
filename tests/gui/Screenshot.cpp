// Joins three real parts in the window and saves a picture of it: the README's
// screenshot. Run by scripts/screenshot.sh under Xvfb.

#include <QApplication>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <cstdio>

#include "FakeDialogs.h"
#include "RealParts.h"
#include "gui/MainWindow.h"
#include "gui/StringGrid.h"
#include "support/MediaMaker.h"
#include "support/TempDir.h"

using namespace morlint;

int main(int argc, char* argv[]) {
  QApplication platform(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
  TTempDir dir;
  const std::string film = MakeRealStream({"screenshot-film", "pal-svcd", 18, "01:00:00:00"});
  const std::vector<std::string> parts = CutOverlappingParts(film, dir.Path(), 3);

  TFakeDialogs dialogs;
  TApplication application(dialogs);
  TMainWindow form(application);
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;

  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    dialogs.OpenAnswers.append(QString::fromStdString(*it));
    form.AddButton->click();
  }
  dialogs.SaveAnswers.append(QString::fromStdString(dir.File("film")));
  form.TargetButton->click();
  form.SourceGrid->MoveCurrent(0, 1);
  form.JoinButton->click();
  QTest::qWait(100);

  if (!dialogs.Reports.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(dialogs.Reports.constFirst().Text));
    return 1;
  }
  if (!form.grab().save(QString::fromLocal8Bit(argv[1]))) return 1;
  return 0;
}
