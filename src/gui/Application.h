#pragma once
// The application object as the window sees it: event processing during long
// operations and the default error report.

#include <QString>
#include <chrono>

#include "gui/Dialogs.h"
#include "gui/EventPump.h"

class QWidget;

namespace morlint {

class TApplication {
 public:
  explicit TApplication(TDialogs& dialogs);

  TDialogs& Dialogs() const { return mDialogs; }
  TEventPump& EventPump() { return mPump; }
  // Made from the program file's name.
  QString Title() const;

  void ProcessMessages(long long count = 1) { mPump.ProcessMessages(count); }
  // The default error report for an error that left a command; returns after OK.
  void ShowException(QWidget* owner, const QString& message);

 private:
  TDialogs& mDialogs;
  TEventPump mPump;
};

}  // namespace morlint
