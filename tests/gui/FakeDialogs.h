#pragma once
// Dialogs for tests: the answers are queued beforehand, the error reports recorded.

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "gui/Dialogs.h"

namespace morlint {

class TFakeDialogs : public TDialogs {
 public:
  struct TReport {
    QString Caption;
    QString Text;
  };

  // One answer per dialog shown; nullopt (or none left) is the user cancelling.
  QList<std::optional<QString>> OpenAnswers;
  QList<std::optional<QString>> SaveAnswers;
  QList<TReport> Reports;
  // Runs while a report is shown, before the user presses OK.
  std::function<void()> OnReport;

  bool OpenFile(QWidget*, QString& fileName) override { return Answer(OpenAnswers, fileName); }
  bool SaveFile(QWidget*, QString& fileName) override { return Answer(SaveAnswers, fileName); }
  void ShowError(QWidget*, const QString& caption, const QString& text) override {
    Reports.append({caption, text});
    if (OnReport) OnReport();
  }

 private:
  static bool Answer(QList<std::optional<QString>>& answers, QString& fileName) {
    if (answers.isEmpty()) return false;
    const std::optional<QString> answer = answers.takeFirst();
    if (!answer) return false;
    fileName = *answer;
    return true;
  }
};

}  // namespace morlint
