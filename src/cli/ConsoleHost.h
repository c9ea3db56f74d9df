#pragma once
// The command-line tool's side of the core's interface: log lines on standard
// output as the verbosity lets them through (names escaped, each line
// flushed), a progress bar on standard error when that is a terminal,
// progress lines for programs when asked, and a stop once a signal asked for it.

#include <cstdint>
#include <memory>
#include <string>

#include "cli/ProgressLines.h"
#include "cli/Verbosity.h"
#include "core/host/Host.h"
#include "core/io/Error.h"

namespace morlint {

// "morlint-cli: <text>" on standard error, escaped as log lines are.
void ReportLine(const std::string& text);
// The error's file and reason, as ReportLine.
void ReportError(const TError& error);

class TConsoleGauge {
 public:
  explicit TConsoleGauge(bool wanted = true);

  // Draws the bar when its whole percent has changed; a total of 0 (unknown)
  // shows 0 %.
  void Set(std::uint64_t done, std::uint64_t total);
  // Takes the bar off its line, so that a log line can be written there;
  // false when it was not on the screen.
  bool Hide();
  // Draws the bar again after Hide, if it was on the screen.
  void Show();
  // Ends the bar's line when it is on the screen.
  void Finish();

 private:
  void Draw();

  bool mVisible;
  bool mOnScreen = false;
  int mShownPercent = -1;
};

class TConsoleHost : public THost {
 public:
  // `progress`: the --progress lines, or nothing. The bar is left out when
  // quiet or when the progress lines go to standard error.
  explicit TConsoleHost(TVerbosity verbosity = TVerbosity::Verbose,
                        std::unique_ptr<TProgressLines> progress = nullptr);
  ~TConsoleHost() override;
  // Verbose: every line. Brief: Info and Warning lines; a Detail is left out
  // and an Error is the command's to word on standard error. Quiet: none.
  void Log(TSeverity severity, const std::string& text) override;
  void Progress(std::uint64_t done, std::uint64_t total) override;
  bool StopRequested() const override;

  // What the progress counts from now on (TProgressLines::Phase).
  void Phase(const std::string& phase);
  // Ends the progress lines with the outcome's key.
  void EndProgress(const std::string& outcome);

 private:
  TVerbosity mVerbosity;
  std::unique_ptr<TProgressLines> mProgress;
  TConsoleGauge mGauge;
};

struct TCommandLine;
// The host a command line asks for: its verbosity (none of the log with
// --json, which owns standard output) and its --progress lines.
std::unique_ptr<TConsoleHost> HostFor(const TCommandLine& line);

}  // namespace morlint
