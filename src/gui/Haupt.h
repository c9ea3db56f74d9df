#pragma once
// The main window: its controls, the commands behind them and the button rule.
// The list and the join are the core's; the window only wires them to the controls.

#include <QStringList>
#include <QWidget>
#include <functional>

#include "Application.h"
#include "Host.h"
#include "Session.h"

class QFrame;
class QLineEdit;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class TGaugeWidget;
class TStringGrid;

class TForm1 : public QWidget, public THost {
  Q_OBJECT

 public:
  explicit TForm1(TApplication& application, QWidget* parent = nullptr);
  ~TForm1() override;

  // The window's controls, named as in the form.
  QPushButton* Bu_SVCDHinzu;
  QPushButton* Bu_SVCDWeg;
  TStringGrid* SG_SVCD;
  QFrame* Bevel1;
  QPushButton* Bu_MPEG;
  QLineEdit* Ed_MPEG;
  QFrame* Bevel2;
  QPushButton* Bu_Kopieren;
  TGaugeWidget* Ga_Kopieren;
  QPlainTextEdit* Me_Log;

  const TSession& Session() const { return FSession; }
  int SelectedIndex() const { return FSelectedIndex; }
  // True while a survey or a join runs.
  bool Busy() const { return FBusy; }

  // THost
  void LogLine(const std::string& text) override;
  void ProcessMessages() override;
  TGauge& Gauge() override;

  // Handlers.
  void Bu_SVCDHinzuClick();
  void Bu_MPEGClick();
  void Ed_MPEGChange(const QString& text);
  void Bu_SVCDWegClick();
  void Bu_KopierenClick();
  void SG_SVCDDrawCell(int col, int row, const QRect& rect, QPainter& canvas);
  void SG_SVCDSelectCell(int col, int row);
  void FillGrid();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateControls();
  void FormCreate();
  // Add, once a file has been chosen.
  void AddFile(const QString& fileName);
  void AddDroppedFiles();
  void DisableButtons();
  void ApplyButtonRule();
  void ApplyJoinButtonRule();
  // Runs one command: an error that leaves it gets the default error report.
  void RunCommand(const std::function<void()>& command);
  // After an error report the window must not stay stuck with its buttons disabled.
  void RecoverAfterError();

  TApplication& Application;
  TSession FSession;
  int FSelectedIndex = -1;
  bool FBusy = false;
  bool FCloseRequested = false;
  bool FAddingDropped = false;
  QStringList FDroppedFiles;
};
