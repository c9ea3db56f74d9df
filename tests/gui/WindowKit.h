#pragma once
// The real window on the offscreen platform, driven through its dialogs.

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QUrl>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "FakeDialogs.h"
#include "core/mpeg/Timecode.h"
#include "core/scan/GopScanner.h"
#include "gui/MainWindow.h"
#include "gui/SourceModel.h"
#include "support/SyntheticStream.h"
#include "support/TempDir.h"

namespace morlint {

// What the window remembers goes to a folder of the test's own, made before
// the window so that no run sees another's settings.
struct TSettingsHome {
  TSettingsHome() {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(Dir.Path()));
  }
  TTempDir Dir;
};

// Drags the paths over `onto` at `point` and drops them, as the platform
// delivers a drop (to the first widget that accepts it, from `onto` up);
// true when a widget took them. Paths beginning with "http" are dragged as web
// links. Like a file manager's drag it carries the links as text too.
inline bool Drop(QWidget& onto, const QStringList& paths, QPoint point = QPoint(10, 10)) {
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& path : paths)
    urls.append(path.startsWith("http") ? QUrl(path) : QUrl::fromLocalFile(path));
  data.setUrls(urls);
  QStringList texts;
  for (const QUrl& url : urls) texts << url.toString();
  data.setText(texts.join(QLatin1Char('\n')));
  QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&onto, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&onto, &drop);
  return drop.isAccepted();
}

class TWindowKit {
 public:
  TWindowKit() {
    Window.show();
    if (!QTest::qWaitForWindowExposed(&Window)) qWarning("window not exposed");
  }

  TSettingsHome Settings;
  TFakeDialogs Dialogs;
  TApplication Application{Dialogs};
  TMainWindow Window{Application};
  TTempDir Dir;

  // The log pane's lines.
  QStringList Log() const {
    const QString text = Window.LogPane->toPlainText();
    if (text.isEmpty() && Window.LogPane->document()->blockCount() <= 1) return {};
    return text.split(QLatin1Char('\n'));
  }
  // The lines logged after the first `mark` lines.
  QStringList LogFrom(qsizetype mark) const { return Log().mid(mark); }

  // "1010": Hinzufügen, Löschen, MPEG, Kopieren; 1 = enabled.
  QString Buttons() const {
    QString states;
    for (const QPushButton* button :
         {Window.AddButton, Window.RemoveButton, Window.TargetButton, Window.JoinButton})
      states += button->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return states;
  }

  // Runs the window's events until the survey or the join that runs has
  // ended, and the preview of the seams after it.
  void WaitIdle() {
    if (!Window.Busy() && !Window.SeamsPending()) return;
    QSignalSpy idle(&Window, &TMainWindow::Idle);
    if (!idle.wait(60000)) qWarning("the window's command did not end");
  }
  void Add(const std::string& path) {
    Dialogs.OpenAnswers.append(QString::fromStdString(path));
    Window.AddButton->click();
    WaitIdle();
  }
  void AddFiles(const QStringList& paths) {
    Window.AddFiles(paths);
    WaitIdle();
  }
  // "Kopieren", and the join to its end.
  void Join() {
    Window.JoinButton->click();
    WaitIdle();
  }
  void SetTarget(const std::string& path) {
    Dialogs.SaveAnswers.append(QString::fromStdString(path));
    Window.TargetButton->click();
  }
  // The names in the test's folder, sorted.
  QStringList Files() const {
    return QDir(QString::fromStdString(Dir.Path())).entryList(QDir::Files, QDir::Name);
  }
  // A click into the list's cell as the user makes it.
  void ClickCell(int col, int row) {
    QTableView* view = Window.SourceView;
    const QRect cell = view->visualRect(view->model()->index(row, col));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  }
  // What the list shows in a cell.
  QString Cell(int col, int row) const {
    const QAbstractItemModel& model = Window.SourceModel();
    return model.data(model.index(row, col)).toString();
  }
  // The whole path of the part in the row, as the list shows it.
  QString PathAt(int row) const {
    const QAbstractItemModel& model = Window.SourceModel();
    return model.data(model.index(row, 0), TSourceModel::PathRole).toString();
  }
  int Rows() const { return Window.SourceModel().rowCount(); }

  // A stream of `size` bytes with GOP headers (offset, time code).
  std::string Stream(const std::string& name, std::size_t size, const std::vector<TGopHeader>& gops,
                     unsigned seed = 0) const {
    return Dir.Write(name, MakeGopStream(size, gops, seed));
  }
  // Two sources that form a chain: 00:00:00 - 00:00:20 and 00:00:20 - 00:00:40.
  // A ends as B goes on after its first header, as two cuts of one stream do.
  std::string PartA() const {
    auto a = MakeGopStream(100000,
                           {{0, "00:00:00.00"}, {50000, "00:00:10.00"}, {90000, "00:00:20.00"}}, 1);
    MatchOverlap(a, 90008, PartBBytes(), 8);
    return Dir.Write("a.mpg", a);
  }
  std::string PartB() const { return Dir.Write("b.mpg", PartBBytes()); }
  static std::vector<std::uint8_t> PartBBytes() {
    return MakeGopStream(100000,
                         {{0, "00:00:20.00"}, {40000, "00:00:30.00"}, {80000, "00:00:40.00"}}, 2);
  }
  // The n-th of a series of sources that each start 10 s after the one before.
  std::string Part(int n) const {
    const auto tc = [](int seconds) { return FormatTimecode({0, seconds / 60, seconds % 60, 0}); };
    return Stream("part" + std::to_string(n) + ".mpg", 20000,
                  {{0, tc(10 * n)}, {10000, tc(10 * n + 15)}}, static_cast<unsigned>(n));
  }
};

}  // namespace morlint
