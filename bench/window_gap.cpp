// How responsive the window stays during a long copy: joins two sparse parts
// through the real window on the offscreen platform (the join runs on the
// window's worker thread) and measures the largest gap between two passes of
// the window's event loop (a zero-interval timer fires once per pass).
// Usage: window_gap [MiB per part, default 1024]

#include <QApplication>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "FakeDialogs.h"
#include "gui/Application.h"
#include "gui/MainWindow.h"
#include "support/SyntheticStream.h"
#include "support/TempDir.h"

using namespace morlint;

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication platform(argc, argv);
  const std::uint64_t partMiB = argc > 1 ? std::stoull(argv[1]) : 1024;
  const std::uint64_t size = partMiB << 20;

  TTempDir dir;
  const std::string a = dir.File("a.mpg"), b = dir.File("b.mpg"), target = dir.File("film.mpg");
  WriteSparseGopFile(a, size, {{0, "00:00:00.00"}, {size - 300000, "01:00:00.00"}});
  WriteSparseGopFile(
      b, size, {{0, "00:59:00.00"}, {1 << 20, "01:00:00.00"}, {size - 200000, "02:00:00.00"}});

  TFakeDialogs dialogs;
  TApplication application(dialogs);
  TMainWindow form(application);
  form.show();
  // Runs the window's loop until the command that runs, and the preview of the seams, have ended.
  const auto waitIdle = [&form] {
    if (!form.Busy() && !form.SeamsPending()) return;
    QEventLoop loop;
    QObject::connect(&form, &TMainWindow::Idle, &loop, &QEventLoop::quit);
    loop.exec();
  };
  for (const std::string& path : {a, b}) {
    dialogs.OpenAnswers.append(QString::fromStdString(path));
    form.AddButton->click();
    waitIdle();
  }
  dialogs.SaveAnswers.append(QString::fromStdString(target));
  form.TargetButton->click();
  if (!form.JoinButton->isEnabled()) {
    std::fprintf(stderr, "the join button stayed disabled\n");
    return 1;
  }

  using TClock = std::chrono::steady_clock;
  std::vector<TClock::time_point> passes;
  passes.reserve(1 << 20);
  QTimer tick;
  tick.setInterval(0);
  QObject::connect(&tick, &QTimer::timeout, [&passes] { passes.push_back(TClock::now()); });
  tick.start();
  const TClock::time_point start = TClock::now();
  form.JoinButton->click();
  waitIdle();
  const TClock::time_point end = TClock::now();
  tick.stop();

  if (!form.LogPane->toPlainText().contains(QStringLiteral("Kopieren abgeschlossen."))) {
    std::fprintf(stderr, "the join did not complete\n");
    return 1;
  }
  std::vector<double> gaps;
  TClock::time_point last = start;
  for (const TClock::time_point at : passes) {
    gaps.push_back(std::chrono::duration<double, std::milli>(at - last).count());
    last = at;
  }
  gaps.push_back(std::chrono::duration<double, std::milli>(end - last).count());
  std::vector<double> sorted = gaps;
  std::sort(sorted.begin(), sorted.end());
  std::printf(
      "window join of 2 x %llu MiB: %.1f s, %zu event passes seen, largest gap "
      "%.1f ms, median gap %.1f ms, 99th percentile %.1f ms\n",
      static_cast<unsigned long long>(partMiB), std::chrono::duration<double>(end - start).count(),
      passes.size(), sorted.back(), sorted[sorted.size() / 2], sorted[sorted.size() * 99 / 100]);
  return 0;
}
