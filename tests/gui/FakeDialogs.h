#pragma once
// Dialogs for tests: the answers are queued beforehand, the folders the file
// dialogs start in, the questions and the error reports are recorded.

#include <QEventLoop>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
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
  // The files of one open dialog: one path or several.
  struct TFiles : QStringList {
    TFiles(const QString& file) : QStringList{file} {}  // NOLINT: one file reads as a list
    TFiles(const QStringList& files) : QStringList(files) {}
  };

  // One answer per dialog shown; nullopt (or none left) is the user cancelling.
  QList<std::optional<TFiles>> OpenAnswers;
  QList<std::optional<QString>> SaveAnswers;
  // One answer per question; true is "Ja", none left is "Nein".
  QList<bool> AskAnswers;
  QStringList OpenFolders;
  QStringList SaveFolders;
  QList<TReport> Questions;
  QList<TReport> Reports;
  QList<TReport> Warnings;
  QList<TReport> Abouts;
  QList<TReport> Helps;
  // While true, a question stays open (the event loop runs) until withdrawn,
  // and is then answered "Nein".
  bool HoldQuestions = false;
  int Withdrawn = 0;
  // Runs while a report is shown, before the user presses OK.
  std::function<void()> OnReport;

  bool OpenFiles(QWidget*, const QString& folder, QStringList& fileNames) override {
    OpenFolders.append(folder);
    if (OpenAnswers.isEmpty()) return false;
    const std::optional<TFiles> answer = OpenAnswers.takeFirst();
    if (!answer) return false;
    fileNames = *answer;
    return true;
  }
  bool SaveFile(QWidget*, const QString& folder, QString& fileName) override {
    SaveFolders.append(folder);
    if (SaveAnswers.isEmpty()) return false;
    const std::optional<QString> answer = SaveAnswers.takeFirst();
    if (!answer) return false;
    fileName = *answer;
    return true;
  }
  bool Ask(QWidget*, const QString& caption, const QString& text) override {
    Questions.append({caption, text});
    if (HoldQuestions) {
      QEventLoop loop;
      mQuestion = &loop;
      QTimer::singleShot(60000, &loop, &QEventLoop::quit);
      loop.exec();
      mQuestion = nullptr;
      return false;
    }
    return !AskAnswers.isEmpty() && AskAnswers.takeFirst();
  }
  void Withdraw() override {
    if (!mQuestion) return;
    ++Withdrawn;
    mQuestion->quit();
  }
  void ShowError(QWidget*, const QString& caption, const QString& text) override {
    Reports.append({caption, text});
    if (OnReport) OnReport();
  }
  void ShowWarning(QWidget*, const QString& caption, const QString& text) override {
    Warnings.append({caption, text});
  }
  void ShowAbout(QWidget*, const QString& caption, const QString& text) override {
    Abouts.append({caption, text});
  }
  void ShowHelp(QWidget*, const QString& caption, const QString& html) override {
    Helps.append({caption, html});
  }

 private:
  QEventLoop* mQuestion = nullptr;
};

}  // namespace morlint
