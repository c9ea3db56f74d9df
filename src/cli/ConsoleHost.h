#pragma once
// The command-line tool's side of the core's interface: log lines on standard
// output, a progress bar on standard error when that is a terminal.

#include "Host.h"

class TConsoleGauge : public TGauge {
 public:
  TConsoleGauge();

 protected:
  void Changed() override;

 private:
  bool Visible;
  int ShownPercent = -1;
};

class TConsoleHost : public THost {
 public:
  ~TConsoleHost() override;
  void LogLine(const std::string& text) override;
  void ProcessMessages() override {}
  TGauge& Gauge() override { return FGauge; }

 private:
  TConsoleGauge FGauge;
};
