#pragma once
// The main window: its controls, menus and keys, the commands behind them and
// the button rule. The list and the join are the core's; a survey or a join
// runs on a worker thread, the preview of the seams on one of its own, and the
// window only wires the core to the controls.

#include <QElapsedTimer>
#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/host/Host.h"
#include "core/model/JoinPlan.h"
#include "core/model/JoinReport.h"
#include "core/model/Seam.h"
#include "core/model/Session.h"
#include "gui/Application.h"
#include "gui/CopyRate.h"

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTableView;

namespace morlint {

class TGaugeWidget;
class TRelayHost;
class TSeamListModel;
class TSeamPreviewer;
class TSourceModel;
class TTimelineStrip;
class TWorker;

// A file as stat finds it: a replaced or rewritten one compares unequal.
struct TFileStamp {
  bool Exists = false;
  unsigned long long Device = 0, Inode = 0;
  long long Size = 0, Seconds = 0, Nanoseconds = 0;
  bool operator==(const TFileStamp&) const = default;
};

// The window is the host of the commands that run on its own thread (Remove,
// the target's log line); the worker's commands have a relay (RelayHost.h).
class TMainWindow : public QMainWindow, public THost {
  Q_OBJECT

 public:
  explicit TMainWindow(TApplication& application, QWidget* parent = nullptr);
  ~TMainWindow() override;

  // The controls, in the order Tab visits them.
  QTableView* SourceView;
  QPushButton* AddButton;
  QPushButton* RemoveButton;
  QLabel* TargetLabel;
  QLineEdit* TargetEdit;
  QPushButton* TargetButton;
  QPushButton* JoinButton;
  // The seams beside the picture, as a list the keyboard reaches.
  QTableView* SeamView;
  QPlainTextEdit* LogPane;
  // Not visited: the gauge and the picture.
  TGaugeWidget* ProgressGauge;
  TTimelineStrip* Timeline;
  // The list above, the target, the join, the picture and the log below.
  QSplitter* Splitter;

  // The menus' commands.
  QAction* AddAction;
  QAction* TargetAction;
  QAction* JoinAction;
  QAction* QuitAction;
  QAction* RemoveAction;
  QAction* RemoveAllAction;
  QAction* HelpAction;
  QAction* AboutAction;

  const TSession& Session() const { return mSession; }
  const TSourceModel& SourceModel() const { return *mModel; }
  // Row of the entry that Remove takes out; -1 when none is selected.
  int SelectedIndex() const;
  // True while a survey or a join runs.
  bool Busy() const;
  // True until the seams of the list as it is now are read.
  bool SeamsPending() const;

  // Adds the files one after another, each as Add does once it is chosen. A
  // stopped survey, or closing the window, leaves the rest out.
  void AddFiles(const QStringList& fileNames);

  // THost, for the commands on the window's thread and, queued, the worker's.
  // Every line is shown, whatever its severity.
  void Log(TSeverity severity, const std::string& text) override;
  void ShowSeams(const TSeamList& seams) override;

  // Handlers.
  void AddClicked();
  void TargetClicked();
  void TargetEdited(const QString& text);
  void RemoveClicked();
  void RemoveAllClicked();
  // "Kopieren" starts the join; while a command runs the button reads "Abbrechen" and stops it.
  void JoinClicked();
  void AboutClicked();
  // F1: the window's man page, in the window's language.
  void HelpClicked();

 signals:
  // A survey, a join or the preview of the seams has ended and nothing else runs.
  void Idle();

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateControls();
  void CreateMenus();
  void ApplyColours();
  void PlaceAtStart();

  // Runs `command` on the worker with a relay host; `done` runs on the
  // window's thread afterwards with the error that ended it (empty: none).
  void StartCommand(bool join, std::function<void(THost&)> command,
                    std::function<void(const QString& error)> done);
  void SetBusy(bool busy, bool join);
  void AddNextFile();
  void JoinEnded(const TJoinReport& report, const QString& error);
  // The join's outcome in a few words, for the status bar.
  QString ResultText(const TJoinReport& report, const QString& failure) const;
  void ShowProgress(std::uint64_t done, std::uint64_t total);
  // Asked with Esc, the stop button or by closing; the core sees it at its next step.
  void RequestStop();
  // A stopped command that has not ended within StopGrace (a read hangs) is
  // left to end alone: the window shows the stop and is free again.
  void AbandonStoppedCommand();
  // The first stop signal arrived: the window closes, after the command that runs.
  void StopSignalled();
  // After the extension rule: true when `name` may be used as the target.
  bool MayReplace(const QString& name);
  // Between the plan and the copy, on the window's thread: one question that
  // names every seam not proven and an existing target not confirmed as it is now;
  // true when there is nothing to ask or the answer is "Ja".
  bool MayWrite(const TSession& session, const TJoinReport& planned);
  // The target may be replaced as its file is now.
  void Confirm(const std::string& target);
  // The parts' container's extension, for a target name without one of Morlint's.
  std::string PartsExtension() const;
  // Offers a name for the target of a new list, or follows its first part.
  void SuggestTarget();
  void ShowSources(int selectRow = -1);
  // The preview of the list as it is now has read its seams.
  void SeamsRead(const TSeamList& seams);
  void AppendLog(const QString& line);
  void ShowProgressInTitle();
  void ApplyButtonRule();
  void ApplyJoinButtonRule();
  // Runs a command on the window's thread: an error that leaves it gets the default error report.
  void RunCommand(const std::function<void()>& command);

  TApplication& mApplication;
  TSession mSession;
  std::optional<TSeamList> mSeams;  // of the list as it is, before a join; nothing while read
  TSourceModel* mModel;
  TSeamListModel* mSeamModel;
  TWorker* mWorker;
  TSeamPreviewer* mPreviewer;
  std::shared_ptr<TRelayHost> mHost;  // the running command's, shared with its thread
  bool mJoining = false;
  bool mCloseRequested = false;
  bool mAskingToClose = false;
  QStringList mPendingFiles;     // given at once, still to be surveyed
  std::string mConfirmedTarget;  // a target that may be replaced: asked, or new when chosen ...
  TFileStamp mConfirmedStamp;    // ... as that file was then
  std::string mSuggestedTarget;  // the name offered while the user has not changed it
  std::string mLoggedTarget;     // the target the log named last
  QString mLoggedFault;          // the fault of the parts or the target when the rule last ran
  QElapsedTimer mJoinClock;
  TCopyRate mCopyRate;
};

}  // namespace morlint
