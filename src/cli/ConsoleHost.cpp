#include "ConsoleHost.h"

#include <unistd.h>

#include <cstdio>
#include <string>

TConsoleGauge::TConsoleGauge() : Visible(::isatty(STDERR_FILENO) == 1) {}

void TConsoleGauge::Changed() {
  if (!Visible) return;
  const int percent = PercentDone();
  if (percent == ShownPercent) return;
  ShownPercent = percent;
  constexpr int Width = 40;
  const int filled = percent * Width / 100;
  std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(),
               std::string(Width - filled, ' ').c_str(), percent);
  std::fflush(stderr);
}

TConsoleHost::~TConsoleHost() {
  if (::isatty(STDERR_FILENO) == 1 && FGauge.Progress() > 0) std::fputc('\n', stderr);
}

void TConsoleHost::LogLine(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}
