#pragma once
// The command-line tool's side of the core's interface: log lines on standard
// output (names escaped, each line flushed), a progress bar on standard error
// when that is a terminal, and a stop once a signal asked for it.

#include <cstdint>
#include <string>

#include "core/host/Host.h"
#include "core/io/Error.h"

namespace morlint {

// "morlint-cli: <text>" on standard error, escaped as log lines are.
void ReportLine(const std::string& text);
// The error's file and reason, as ReportLine.
void ReportError(const TError& error);

class TConsoleGauge {
 public:
  TConsoleGauge();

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
  ~TConsoleHost() override;
  // Every line is written, whatever its severity.
  void Log(TSeverity severity, const std::string& text) override;
  void Progress(std::uint64_t done, std::uint64_t total) override { mGauge.Set(done, total); }
  bool StopRequested() const override;

 private:
  TConsoleGauge mGauge;
};

}  // namespace morlint
