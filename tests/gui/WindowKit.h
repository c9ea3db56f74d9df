#pragma once
// The real window on the offscreen platform, driven through its dialogs.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <string>
#include <vector>

#include "FakeDialogs.h"
#include "core/GopScanner.h"
#include "core/TimecodeText.h"
#include "gui/MainWindow.h"
#include "gui/StringGrid.h"
#include "support/SyntheticStream.h"
#include "support/TempDir.h"

namespace morlint {

class TWindowKit {
 public:
  TWindowKit() {
    // Every event-processing call really processes, so timers set by a test fire
    // inside a survey or a join.
    Application.EventPump().SetPace(1, std::chrono::microseconds(0));
    Window.show();
    if (!QTest::qWaitForWindowExposed(&Window)) qWarning("window not exposed");
  }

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

  void Add(const std::string& path) {
    Dialogs.OpenAnswers.append(QString::fromStdString(path));
    Window.AddButton->click();
  }
  void SetTarget(const std::string& path) {
    Dialogs.SaveAnswers.append(QString::fromStdString(path));
    Window.TargetButton->click();
  }
  // A click into the cell as the user makes it.
  void ClickCell(int col, int row) {
    const QRect cell = Window.SourceGrid->CellRect(col, row);
    QTest::mouseClick(Window.SourceGrid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  }

  // A stream of `size` bytes with GOP headers (offset, time code).
  std::string Stream(const std::string& name, std::size_t size, const std::vector<TGopHeader>& gops,
                     unsigned seed = 0) const {
    return Dir.Write(name, MakeGopStream(size, gops, seed));
  }
  // Two sources that form a chain: 00:00:00 - 00:00:20 and 00:00:20 - 00:00:40.
  std::string PartA() const {
    return Stream("a.mpg", 100000,
                  {{0, "00:00:00.00"}, {50000, "00:00:10.00"}, {90000, "00:00:20.00"}}, 1);
  }
  std::string PartB() const {
    return Stream("b.mpg", 100000,
                  {{0, "00:00:20.00"}, {40000, "00:00:30.00"}, {80000, "00:00:40.00"}}, 2);
  }
  // The n-th of a series of sources that each start 10 s after the one before.
  std::string Part(int n) const {
    const auto tc = [](int seconds) { return FormatTimecode(0, seconds / 60, seconds % 60, 0); };
    return Stream("part" + std::to_string(n) + ".mpg", 20000,
                  {{0, tc(10 * n)}, {10000, tc(10 * n + 15)}}, static_cast<unsigned>(n));
  }
};

}  // namespace morlint
