#pragma once
// The main window: its controls, the commands behind them and the button rule.
// The list and the join are the core's; the window only wires them to the controls.

#include <QStringList>
#include <QWidget>
#include <functional>

#include "core/Commands.h"
#include "core/Host.h"
#include "core/Session.h"
#include "gui/Anchors.h"
#include "gui/Application.h"

class QFrame;
class QLineEdit;
class QPainter;
class QPlainTextEdit;
class QPushButton;

namespace morlint {

class TGaugeWidget;
class TStringGrid;

class TMainWindow : public QWidget, public THost {
  Q_OBJECT

 public:
  explicit TMainWindow(TApplication& application, QWidget* parent = nullptr);

  // The controls. Tests and the layout find them by their object names
  // ("Bu_SVCDHinzu", "SG_SVCD", ...).
  QPushButton* AddButton;
  QPushButton* RemoveButton;
  TStringGrid* SourceGrid;
  QFrame* UpperBevel;
  QPushButton* TargetButton;
  QLineEdit* TargetEdit;
  QFrame* LowerBevel;
  QPushButton* JoinButton;
  TGaugeWidget* ProgressGauge;
  QPlainTextEdit* LogPane;

  const TSession& Session() const { return mSession; }
  // Row of the entry that Remove takes out; -1 when none.
  int SelectedIndex() const { return mSelectedIndex; }
  // True while a survey or a join runs.
  bool Busy() const { return mBusy; }

  // Adds the files one after another, each as Add does once it is chosen. A
  // stopped survey, or closing the window, leaves the rest out.
  void AddFiles(const QStringList& fileNames);

  // THost
  void LogLine(const std::string& text) override;
  void ProcessMessages() override;
  void ProcessMessagesTimes(long long count) override;
  TGauge& Gauge() override;
  // Also once SIGINT, SIGTERM or SIGHUP asked to stop (core/StopSignals.h).
  bool StopRequested() override;

  // Handlers.
  void AddClicked();
  void TargetClicked();
  void TargetEdited(const QString& text);
  void RemoveClicked();
  // "Kopieren" starts the join; while a command runs the button reads "Abbrechen" and stops it.
  void JoinClicked();
  void DrawSourceCell(int col, int row, const QRect& rect, QPainter& canvas);
  void SelectSourceCell(int col, int row);
  void FillSourceGrid();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // While a survey or a join runs: Add, Remove and Target are disabled, the
  // list must not change, and the join button stops the command.
  class TBusyGuard {
   public:
    explicit TBusyGuard(TMainWindow& window);
    ~TBusyGuard();

   private:
    TMainWindow& mWindow;
  };

  void CreateControls();
  void SetUpControls();
  void AnchorControls();
  // Add, once a file has been chosen.
  TAddOutcome AddFile(const QString& fileName);
  void AddDroppedFiles();
  // Asked with Esc, the stop button or by closing; seen at the next event pass.
  void RequestStop();
  // The first stop signal arrived: the window closes, after the command that runs.
  void StopSignalled();
  // After the extension rule: true when `name` may be used as the target.
  bool MayReplace(const QString& name);
  int PathColumnWidth() const;
  void ApplyButtonRule();
  void ApplyJoinButtonRule();
  // Runs one command: an error that leaves it gets the default error report.
  void RunCommand(const std::function<void()>& command);
  // After an error report the window must not stay stuck with its buttons disabled.
  void RecoverAfterError();

  TApplication& mApplication;
  TAnchors mAnchors;
  TSession mSession;
  int mSelectedIndex = -1;
  bool mBusy = false;
  bool mStopRequested = false;
  bool mCloseRequested = false;
  bool mAskingToClose = false;
  bool mAddingDropped = false;
  QStringList mDroppedFiles;
  QStringList mWarnings;  // the "Warnung: " lines of the running join
  QString mLoggedFault;   // the fault of the parts or the target when the rule last ran
};

}  // namespace morlint
