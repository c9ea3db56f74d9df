/*
 * Builds the default error report from the program file's title and the message with a closing
 * full stop, and shows it through the injected dialogs.
 */
#include "gui/Application.h"

#include <QCoreApplication>

#include "gui/AppTitle.h"

namespace morlint {

TApplication::TApplication(TDialogs& dialogs) : mDialogs(dialogs) {}

QString TApplication::Title() const {
  return ApplicationTitle(QCoreApplication::applicationFilePath());
}

void TApplication::ShowException(QWidget* owner, const QString& message) {
  mDialogs.ShowError(owner, Title(), ErrorReportText(message));
}

}  // namespace morlint
