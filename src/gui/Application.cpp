#include "Application.h"

#include <QCoreApplication>

#include "AppTitle.h"

TApplication::TApplication(TDialogs& dialogs) : FDialogs(dialogs) {}

QString TApplication::Title() const {
  return ApplicationTitle(QCoreApplication::applicationFilePath());
}

void TApplication::ShowException(QWidget* owner, const QString& message) {
  FDialogs.ShowError(owner, Title(), ErrorReportText(message));
}
