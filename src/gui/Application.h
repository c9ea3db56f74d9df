#pragma once
// The application object as the window sees it: event processing during long
// operations and the default error report.

#include <QString>
#include <chrono>

#include "Dialogs.h"
#include "EventPump.h"

class QWidget;

class TApplication {
 public:
  explicit TApplication(TDialogs& dialogs);

  TDialogs& Dialogs() const { return FDialogs; }
  TEventPump& EventPump() { return FPump; }
  // Made from the program file's name.
  QString Title() const;

  void ProcessMessages() { FPump.ProcessMessages(); }
  // The default error report for an error that left a command; returns after OK.
  void ShowException(QWidget* owner, const QString& message);

 private:
  TDialogs& FDialogs;
  TEventPump FPump;
};
