/*
 * Implements the console side of the core's host interface. TConsoleGauge draws a percent bar on
 * standard error. TConsoleHost sends the core's log lines to standard output, its progress to that
 * bar and to optional TProgressLines, and answers its stop query from the signal state. Log takes
 * the bar off its line before writing and draws it again afterwards, so a log line never lands in
 * the middle of the bar. HostFor builds a host from a parsed command line.
 */
#include "cli/ConsoleHost.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "cli/Arguments.h"
#include "cli/Escape.h"
#include "cli/Signals.h"
#include "core/text/ErrorText.h"
#include "core/text/LogWords.h"

namespace morlint {

// The bar is visible only when it was asked for and standard error is a terminal, so a redirected
// standard error never receives carriage-return drawing.
TConsoleGauge::TConsoleGauge(bool wanted) : mVisible(wanted && ::isatty(STDERR_FILENO) == 1) {}

void TConsoleGauge::Set(std::uint64_t done, std::uint64_t total) {
  if (!mVisible) return;
  // Done is capped at total, so an overrun still shows 100; for example, 150 of 300 gives
  // 150*100/300 = 50.
  const int percent = total == 0 ? 0 : static_cast<int>(std::min(done, total) * 100 / total);
  // mShownPercent starts at -1, so the first Set always draws; after that, the bar is drawn only
  // when the whole percent changes or Finish has taken it off the screen.
  if (mOnScreen && percent == mShownPercent) return;
  mShownPercent = percent;
  Draw();
}

void TConsoleGauge::Draw() {
  constexpr int Width = 40;
  // With 40 columns, 50 % fills 20 columns with '#' and pads 20 with spaces; the leading \r
  // redraws over the previous bar in place.
  const int filled = mShownPercent * Width / 100;
  std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(),
               std::string(Width - filled, ' ').c_str(), mShownPercent);
  std::fflush(stderr);
  mOnScreen = true;
}

bool TConsoleGauge::Hide() {
  if (!mOnScreen) return false;
  // \r returns to column 0 and ESC[K clears to the end of the line; mOnScreen stays true so that
  // Show can redraw the bar.
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  return true;
}

void TConsoleGauge::Show() {
  if (mOnScreen) Draw();
}

void TConsoleGauge::Finish() {
  if (!mOnScreen) return;
  // The newline keeps the last bar on its own line, and clearing mOnScreen turns Hide and Show
  // into no-ops from then on.
  std::fputc('\n', stderr);
  mOnScreen = false;
}

void ReportLine(const std::string& text) {
  std::fprintf(stderr, "morlint-cli: %s\n", Escaped(text).c_str());
}

void ReportError(const TError& error) { ReportLine(ErrorText(error)); }

// The gauge's argument reads mProgress, which is declared before mGauge and so already holds the
// moved pointer; the bar is left out so that carriage-return drawing is not mixed with progress
// lines on the same stream.
TConsoleHost::TConsoleHost(TVerbosity verbosity, std::unique_ptr<TProgressLines> progress)
    : mVerbosity(verbosity),
      mProgress(std::move(progress)),
      mGauge(verbosity != TVerbosity::Quiet && !(mProgress && mProgress->OnStandardError())) {}

// Ends the bar's line even when a command returns without calling EndProgress.
TConsoleHost::~TConsoleHost() { mGauge.Finish(); }

// The core's own texts hold no control character and no backslash, so only
// the names in a line change. A failed write (a closed output) is ignored.
void TConsoleHost::Log(TSeverity severity, const std::string& text) {
  if (mVerbosity == TVerbosity::Quiet) return;
  if (mVerbosity == TVerbosity::Brief &&
      (severity == TSeverity::Detail || severity == TSeverity::Error))
    return;
  // Only a bar that was actually on the screen is drawn again after the line.
  const bool barShown = mGauge.Hide();
  const std::string shown = Escaped(ShownLogLine(severity, text));
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);  // as written, and before the bar comes back on the terminal
  if (barShown) mGauge.Show();
}

void TConsoleHost::Progress(std::uint64_t done, std::uint64_t total) {
  mGauge.Set(done, total);
  if (mProgress) mProgress->Set(done, total);
}

void TConsoleHost::Phase(const std::string& phase) {
  if (mProgress) mProgress->Phase(phase);
}

void TConsoleHost::EndProgress(const std::string& outcome) {
  mGauge.Finish();
  if (mProgress) mProgress->End(outcome);
}

// Becomes true once StopSignal() returns nonzero.
bool TConsoleHost::StopRequested() const { return StopSignal() != 0; }

std::unique_ptr<TConsoleHost> HostFor(const TCommandLine& line) {
  // --json forces Quiet, which also drops the bar; --progress with an empty ProgressFile sends its
  // lines to standard error.
  return std::make_unique<TConsoleHost>(
      line.Json ? TVerbosity::Quiet : line.Verbosity,
      line.Progress ? std::make_unique<TProgressLines>(line.ProgressFile) : nullptr);
}

}  // namespace morlint
