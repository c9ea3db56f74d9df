// Joins three real parts in the enlarged window and saves a picture of it: the
// README's screenshot. Run by scripts/screenshot.sh under Xvfb.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <cstdio>

#include "FakeDialogs.h"
#include "RealParts.h"
#include "gui/MainWindow.h"
#include "gui/Translations.h"
#include "support/MediaMaker.h"
#include "support/TempDir.h"

using namespace morlint;

int main(int argc, char* argv[]) {
  QApplication platform(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUTPUT.png FOLDER\n", argv[0]);
    return 2;
  }
  InstallTranslations(platform);
  // The picture must not change what the user's own window remembers.
  const TTempDir settings;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     QString::fromStdString(settings.Path()));

  // The parts as a user would have them: named after the film, in a folder of their own.
  const QString folder = QString::fromLocal8Bit(argv[2]);
  if (!QDir().mkpath(folder)) return 1;
  const std::string film = MakeRealStream({"screenshot-film", "pal-svcd", 18, "01:00:00:00"});
  QStringList parts;
  for (const std::string& cut : CutOverlappingParts(film, folder.toStdString(), 3)) {
    const QString name =
        folder + QStringLiteral("/Toskana 2023 - DVD %1.mpg").arg(parts.size() + 1);
    if (!QFile::rename(QString::fromStdString(cut), name)) return 1;
    parts.prepend(name);  // chosen from last to first: the window sorts them
  }

  TFakeDialogs dialogs;
  TApplication application(dialogs);
  TMainWindow form(application);
  form.resize(820, 560);
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;
  // Each command runs on the worker, the seams' preview after it; the window says when it is idle
  // again.
  const auto run = [&form](auto command) {
    QSignalSpy idle(&form, &TMainWindow::Idle);
    command();
    return form.Busy() || form.SeamsPending() ? idle.wait(60000) : true;
  };

  dialogs.OpenAnswers.append(TFakeDialogs::TFiles(parts));
  if (!run([&] { form.AddButton->click(); })) return 1;
  dialogs.SaveAnswers.append(folder + QStringLiteral("/Toskana 2023"));
  form.TargetButton->click();
  form.SourceView->selectRow(1);
  if (!run([&] { form.JoinButton->click(); })) return 1;
  QTest::qWait(100);

  if (!dialogs.Reports.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(dialogs.Reports.constFirst().Text));
    return 1;
  }
  if (!form.grab().save(QString::fromLocal8Bit(argv[1]))) return 1;
  return 0;
}
