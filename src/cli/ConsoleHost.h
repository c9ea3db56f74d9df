#pragma once
// The command-line tool's side of the core's interface: log lines on standard
// output (names escaped, each line flushed), a progress bar on standard error
// when that is a terminal, and a stop once a signal asked for it.

#include <string>

#include "core/host/Host.h"
#include "core/io/Error.h"

namespace morlint {

// "morlint-cli: <text>" on standard error, escaped as log lines are.
void ReportLine(const std::string& text);
// The error's file and reason, as ReportLine.
void ReportError(const TError& error);

class TConsoleGauge : public TGauge {
 public:
  TConsoleGauge();

  // Takes the bar off its line, so that a log line can be written there;
  // false when it was not on the screen.
  bool Hide();
  // Draws the bar again after Hide, if it was on the screen.
  void Show();
  // Ends the bar's line when it is on the screen.
  void Finish();

 protected:
  void Changed() override;

 private:
  void Draw();

  bool mVisible;
  bool mOnScreen = false;
  int mShownPercent = -1;
};

class TConsoleHost : public THost {
 public:
  ~TConsoleHost() override;
  void LogLine(const std::string& text) override;
  // A console has no events to pass, so a buffer's passes cost nothing.
  void ProcessMessages() override {}
  void ProcessMessagesTimes(long long) override {}
  TGauge& Gauge() override { return mGauge; }
  bool StopRequested() override;

 private:
  TConsoleGauge mGauge;
};

}  // namespace morlint
