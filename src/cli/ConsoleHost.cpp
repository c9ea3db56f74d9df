#include "ConsoleHost.h"

#include <unistd.h>

#include <cstdio>
#include <string>

TConsoleGauge::TConsoleGauge() : Visible(::isatty(STDERR_FILENO) == 1) {}

void TConsoleGauge::Changed() {
  if (!Visible) return;
  const int percent = PercentDone();
  if (OnScreen && percent == ShownPercent) return;
  ShownPercent = percent;
  Draw();
}

void TConsoleGauge::Draw() {
  constexpr int Width = 40;
  const int filled = ShownPercent * Width / 100;
  std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(),
               std::string(Width - filled, ' ').c_str(), ShownPercent);
  std::fflush(stderr);
  OnScreen = true;
}

bool TConsoleGauge::Hide() {
  if (!OnScreen) return false;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  return true;
}

void TConsoleGauge::Show() {
  if (OnScreen) Draw();
}

void TConsoleGauge::Finish() {
  if (!OnScreen) return;
  std::fputc('\n', stderr);
  OnScreen = false;
}

TConsoleHost::~TConsoleHost() { FGauge.Finish(); }

void TConsoleHost::LogLine(const std::string& text) {
  const bool barShown = FGauge.Hide();
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  if (!barShown) return;
  std::fflush(stdout);  // before the bar comes back on the terminal
  FGauge.Show();
}
