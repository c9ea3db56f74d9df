#include "gui/MainWindow.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include "core/Commands.h"
#include "core/Error.h"
#include "core/ErrorText.h"
#include "core/Join.h"
#include "core/ReasonText.h"
#include "core/Sources.h"
#include "core/StopSignals.h"
#include "core/TargetPolicy.h"
#include "gui/FileNames.h"
#include "gui/GaugeWidget.h"
#include "gui/JoinReadiness.h"
#include "gui/PathElide.h"
#include "gui/Settings.h"
#include "gui/StringGrid.h"

namespace morlint {

namespace {

// The form was laid out for a window of 557 x 365 with the classic frame of
// 4 pixels and a caption of 19; the client area is what remains.
constexpr int FormWidth = 557;
constexpr int FormHeight = 365;
constexpr int ClientWidth = FormWidth - 2 * 4;
constexpr int ClientHeight = FormHeight - 19 - 2 * 4;

constexpr int GridRows = 4;
constexpr int GridRowHeight = 19;
constexpr int GridHeight = 84;
constexpr int PathWidth = 290;
constexpr int PathWidthScrolled = 273;
constexpr int TimecodeWidth = 80;
constexpr int CellMargin = 2;

constexpr int MaxLogLines = 10000;

const QString JoinCaption = QStringLiteral("Kopieren");
const QString StopCaption = QStringLiteral("Abbrechen");

const QColor TextColor(0, 0, 255);
const QColor EvenRowColor(255, 255, 192);
const QColor OddRowColor(223, 235, 255);
const QColor SelectedRowColor(224, 0, 224);

// The core's texts and names, for the eye.
QString FromCore(const std::string& text) { return ShownText(text); }

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption,
                        const QRect& geometry) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QLatin1String(name));
  button->setGeometry(geometry);
  return button;
}

QFrame* MakeBevel(QWidget* parent, const char* name, const QRect& geometry) {
  auto* bevel = new QFrame(parent);
  bevel->setObjectName(QLatin1String(name));
  bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  bevel->setGeometry(geometry);
  return bevel;
}

}  // namespace

TMainWindow::TMainWindow(TApplication& application, QWidget* parent)
    : QWidget(parent), mApplication(application), mAnchors(QSize(ClientWidth, ClientHeight)) {
  setObjectName(QStringLiteral("Form1"));
  QFont formFont(QStringLiteral("MS Sans Serif"));
  formFont.setStyleHint(QFont::SansSerif);
  formFont.setPixelSize(11);
  setFont(formFont);
  resize(ClientWidth, ClientHeight);
  // The form's size is the smallest; the list and the log take what is more.
  setMinimumSize(ClientWidth, ClientHeight);
  setAcceptDrops(true);
  CreateControls();
  SetUpControls();
  AnchorControls();
}

void TMainWindow::CreateControls() {
  AddButton = MakeButton(this, "Bu_SVCDHinzu", QStringLiteral("Hinzufügen"), {8, 8, 75, 25});
  RemoveButton = MakeButton(this, "Bu_SVCDWeg", QStringLiteral("Löschen"), {8, 36, 75, 25});

  SourceGrid = new TStringGrid(this);
  SourceGrid->setObjectName(QStringLiteral("SG_SVCD"));
  SourceGrid->setGeometry(88, 8, 457, 83);
  SourceGrid->OnDrawCell = [this](int col, int row, const QRect& rect, QPainter& canvas) {
    DrawSourceCell(col, row, rect, canvas);
  };
  SourceGrid->OnSelectCell = [this](int col, int row) { SelectSourceCell(col, row); };

  UpperBevel = MakeBevel(this, "Bevel1", {0, 97, 549, 3});
  TargetButton = MakeButton(this, "Bu_MPEG", QStringLiteral("MPEG"), {8, 104, 75, 25});

  TargetEdit = new QLineEdit(this);
  TargetEdit->setObjectName(QStringLiteral("Ed_MPEG"));
  TargetEdit->setGeometry(88, 106, 457, 21);
  // A dropped file is a part to add (the window takes it), not text to paste.
  TargetEdit->setAcceptDrops(false);

  LowerBevel = MakeBevel(this, "Bevel2", {0, 135, 549, 3});
  JoinButton = MakeButton(this, "Bu_Kopieren", JoinCaption, {8, 144, 75, 25});

  ProgressGauge = new TGaugeWidget(this);
  ProgressGauge->setObjectName(QStringLiteral("Ga_Kopieren"));
  ProgressGauge->setGeometry(88, 144, 457, 25);

  LogPane = new QPlainTextEdit(this);
  LogPane->setObjectName(QStringLiteral("Me_Log"));
  LogPane->setGeometry(0, 176, 545, 153);
  LogPane->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  LogPane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  LogPane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  LogPane->setReadOnly(true);
  // Header-dense parts log many lines; the oldest go first.
  LogPane->setMaximumBlockCount(MaxLogLines);
  LogPane->setAcceptDrops(false);
  LogPane->viewport()->setAcceptDrops(false);
  LogPane->setTabChangesFocus(true);

  QWidget::setTabOrder(AddButton, TargetButton);
  QWidget::setTabOrder(TargetButton, TargetEdit);
  QWidget::setTabOrder(TargetEdit, JoinButton);
  QWidget::setTabOrder(JoinButton, RemoveButton);
  QWidget::setTabOrder(RemoveButton, SourceGrid);
  QWidget::setTabOrder(SourceGrid, LogPane);
  AddButton->setFocus();

  connect(AddButton, &QPushButton::clicked, this, &TMainWindow::AddClicked);
  connect(RemoveButton, &QPushButton::clicked, this, &TMainWindow::RemoveClicked);
  connect(TargetButton, &QPushButton::clicked, this, &TMainWindow::TargetClicked);
  connect(JoinButton, &QPushButton::clicked, this, &TMainWindow::JoinClicked);
  connect(TargetEdit, &QLineEdit::textChanged, this, &TMainWindow::TargetEdited);
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
          &TMainWindow::RequestStop);
  // The signal handler only writes a byte; the event loop brings it here.
  if (const int fd = StopSignalDescriptor(); fd >= 0)
    connect(new QSocketNotifier(fd, QSocketNotifier::Read, this), &QSocketNotifier::activated, this,
            &TMainWindow::StopSignalled);
}

void TMainWindow::SetUpControls() {
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(FormWidth / 2, FormHeight / 2));
  setWindowTitle(QStringLiteral("Morlint"));

  SourceGrid->resize(SourceGrid->width(), GridHeight);
  // Crisp cell texts in the one text colour, as the bitmap font drew them.
  QFont gridFont = SourceGrid->font();
  gridFont.setStyleStrategy(QFont::NoAntialias);
  SourceGrid->setFont(gridFont);
  SourceGrid->SetRowCount(GridRows);
  SourceGrid->SetColCount(3);
  SourceGrid->SetDefaultRowHeight(GridRowHeight);
  SourceGrid->SetColWidth(0, PathWidth);
  SourceGrid->SetColWidth(1, TimecodeWidth);
  SourceGrid->SetColWidth(2, TimecodeWidth);

  mSelectedIndex = -1;
  RemoveButton->setEnabled(false);
  ProgressGauge->SetForeColor(Qt::blue);

  // No "New Courier" exists anywhere; the name stays, the system's fixed font stands in.
  QFont logFont = LogPane->font();
  logFont.setFamilies({QStringLiteral("New Courier"),
                       QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
  logFont.setStyleHint(QFont::TypeWriter);
  logFont.setFixedPitch(true);
  LogPane->setFont(logFont);

  JoinButton->setEnabled(false);
  ApplyJoinButtonRule();
}

void TMainWindow::AnchorControls() {
  const QList<QWidget*> widening = {SourceGrid, UpperBevel, TargetEdit, LowerBevel, ProgressGauge};
  for (QWidget* control : widening) mAnchors.Add(control, TAnchors::Width);
  mAnchors.Add(LogPane, TAnchors::Width | TAnchors::Height);
}

void TMainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  mAnchors.Apply(size());
  SourceGrid->SetColWidth(0, PathColumnWidth());
}

int TMainWindow::PathColumnWidth() const {
  const int base = SourceGrid->RowCount() > GridRows ? PathWidthScrolled : PathWidth;
  return base + mAnchors.ExtraWidth(size());
}

void TMainWindow::LogLine(const std::string& text) {
  if (mBusy && text.starts_with(WarningPrefix))
    mWarnings << FromCore(text.substr(WarningPrefix.size()));
  LogPane->appendPlainText(FromCore(text));
}

void TMainWindow::ProcessMessages() { mApplication.ProcessMessages(); }

void TMainWindow::ProcessMessagesTimes(long long count) { mApplication.ProcessMessages(count); }

TGauge& TMainWindow::Gauge() { return *ProgressGauge; }

void TMainWindow::AddClicked() {
  QStringList fileNames;
  if (mApplication.Dialogs().OpenFiles(this, LastFolder(), fileNames) && !fileNames.isEmpty()) {
    RememberFolderOf(fileNames.constFirst());
    for (QString& name : fileNames) name = FileNameText(RecoveredPath(name));
    AddFiles(fileNames);
    return;
  }
  RunCommand([this] {
    SourceGrid->setFocus();
    ApplyButtonRule();
  });
}

void TMainWindow::AddFiles(const QStringList& fileNames) {
  for (const QString& fileName : fileNames)
    if (mCloseRequested || AddFile(fileName) == TAddOutcome::Stopped) break;
}

TAddOutcome TMainWindow::AddFile(const QString& fileName) {
  // A failed sort leaves the new entry in the list, as an added one.
  TAddOutcome outcome = TAddOutcome::Added;
  RunCommand([&] {
    {
      std::optional<TBusyGuard> busy;
      outcome =
          AddSourceFile(mSession, FileNameBytes(fileName), *this, [&] { busy.emplace(*this); });
    }
    if (outcome == TAddOutcome::Added) ProgressGauge->SetProgress(0);
    FillSourceGrid();
    SourceGrid->setFocus();
    ApplyButtonRule();
  });
  return outcome;
}

void TMainWindow::TargetClicked() {
  RunCommand([this] {
    QString chosen;
    if (mApplication.Dialogs().SaveFile(this, LastFolder(), chosen)) {
      RememberFolderOf(chosen);
      const QString name = FileNameText(TargetFileName(RecoveredPath(chosen)));
      if (MayReplace(name)) {
        TargetEdit->setText(name);
        mSession.TargetFile = FileNameBytes(name);
        ProgressGauge->SetProgress(0);
      }
    }
    LogTargetFile(mSession, *this);
    // A chosen target that the join would refuse is said at once.
    const std::string target = mSession.TargetFile;
    const TTargetFault fault = CheckTarget(target);
    if (fault != TTargetFault::None && fault != TTargetFault::NoName) {
      LogLine(TargetFaultText(fault, target));
      LogLine("");
    }
    ApplyJoinButtonRule();
  });
}

bool TMainWindow::MayReplace(const QString& name) {
  struct stat st {};
  if (::stat(FileNameBytes(name).c_str(), &st) != 0) return true;
  return mApplication.Dialogs().Ask(
      this, mApplication.Title(),
      QStringLiteral("Die Datei %1 existiert bereits. Soll sie ersetzt werden?")
          .arg(FromCore(FileNameBytes(name))));
}

void TMainWindow::TargetEdited(const QString& text) {
  mSession.TargetFile = FileNameBytes(text);
  if (mBusy) return;
  ProgressGauge->SetProgress(0);
  ApplyJoinButtonRule();
}

void TMainWindow::RemoveClicked() {
  RunCommand([this] {
    if (mSession.Sources.empty()) return;
    // The button is disabled without a selected row; a stale index removes nothing.
    if (mSelectedIndex < 0 || static_cast<std::size_t>(mSelectedIndex) >= mSession.Sources.size())
      return;
    RemoveSourceFile(mSession, static_cast<std::size_t>(mSelectedIndex), *this);
    ProgressGauge->SetProgress(0);
    RemoveButton->setEnabled(false);
    mSelectedIndex = -1;
    FillSourceGrid();
    ApplyJoinButtonRule();
  });
}

void TMainWindow::JoinClicked() {
  if (mBusy) {
    RequestStop();
    return;
  }
  RunCommand([this] {
    TJoinOutcome outcome = TJoinOutcome::Stopped;
    mWarnings.clear();
    {
      const TBusyGuard busy(*this);
      outcome = RunJoin(mSession, *this);
      // The survey taken when a part was added no longer holds: take it anew.
      if (outcome == TJoinOutcome::PartChanged && ResurveyChangedParts(mSession, *this) > 0) {
        mSelectedIndex = -1;
        FillSourceGrid();
      }
    }
    // The copier counts whole kilobytes per block, which may leave the bar short of its end.
    if (outcome == TJoinOutcome::Completed || outcome == TJoinOutcome::CompletedUnproven)
      ProgressGauge->Fill();
    // The join has logged why it refused; the button rule need not say it again.
    if (outcome == TJoinOutcome::NotAChain || outcome == TJoinOutcome::TargetRefused)
      mLoggedFault = JoinBlocker(mSession.Sources, TargetEdit->text()).Fault;
    ApplyButtonRule();
    // A seam that could not be proven must not pass for a plain success.
    if (outcome == TJoinOutcome::CompletedUnproven)
      mApplication.Dialogs().ShowWarning(
          this, mApplication.Title(),
          QStringLiteral("Die Teile wurden verbunden, aber nicht jede Naht ist bewiesen:\n\n%1\n\n"
                         "Vielleicht sind es nicht Teile eines Films. Bitte das Ergebnis "
                         "an diesen Stellen ansehen.")
              .arg(mWarnings.join(QLatin1Char('\n'))));
  });
}

void TMainWindow::RequestStop() {
  if (mBusy) mStopRequested = true;
}

bool TMainWindow::StopRequested() { return mStopRequested || StopSignal() != 0; }

void TMainWindow::StopSignalled() {
  char drained[16];
  while (::read(StopSignalDescriptor(), drained, sizeof drained) > 0) {
  }
  // A running command sees the signal at its next event pass and closes the window after it.
  if (mBusy)
    mCloseRequested = true;
  else
    close();
}

void TMainWindow::FillSourceGrid() {
  for (int row = 0; row < SourceGrid->RowCount(); ++row) {
    for (int col = 0; col < 3; ++col) SourceGrid->SetCell(col, row, QString());
    SourceGrid->SetCellToolTip(0, row, QString());
  }
  const TSourceList& sources = mSession.Sources;
  if (sources.empty()) return;

  const int count = static_cast<int>(sources.size());
  SourceGrid->SetRowCount(count <= GridRows ? GridRows : count);
  SourceGrid->SetColWidth(0, PathColumnWidth());
  for (int row = 0; row < count; ++row) {
    const TSourceEntry& entry = sources[static_cast<std::size_t>(row)];
    SourceGrid->SetCell(0, row, FromCore(entry.FileName));
    SourceGrid->SetCellToolTip(0, row, FromCore(entry.FileName));
    SourceGrid->SetCell(1, row, FromCore(entry.FirstTimecode));
    SourceGrid->SetCell(2, row, FromCore(entry.LastTimecode));
  }
}

void TMainWindow::DrawSourceCell(int col, int row, const QRect& rect, QPainter& canvas) {
  QColor background = row % 2 == 0 ? EvenRowColor : OddRowColor;
  if (row == mSelectedIndex) background = SelectedRowColor;

  // The text on the row's ground covers whatever the grid drew: paths from the
  // left, shortened in their middle so that the file name shows, time codes
  // centred and cut at the cell's edges.
  const QFontMetrics metrics(canvas.font());
  QString text = SourceGrid->Cell(col, row);
  int left = rect.left() + CellMargin;
  if (col == 0)
    text = ElidePath(text, metrics, rect.width() - 2 * CellMargin);
  else
    left = rect.left() + (rect.width() - metrics.horizontalAdvance(text)) / 2;
  canvas.setClipRect(rect);
  canvas.fillRect(rect, background);
  canvas.setPen(TextColor);
  canvas.drawText(left, rect.top() + CellMargin + metrics.ascent(), text);
}

void TMainWindow::SelectSourceCell(int, int row) {
  if (mSession.Sources.empty() || row < 0 ||
      static_cast<std::size_t>(row) >= mSession.Sources.size())
    return;
  mSelectedIndex = row;
  // The list must not change while a survey or a join runs.
  if (!mBusy) RemoveButton->setEnabled(true);
  SourceGrid->viewport()->repaint();
}

void TMainWindow::ApplyButtonRule() {
  AddButton->setEnabled(true);
  RemoveButton->setEnabled(mSelectedIndex >= 0);
  TargetButton->setEnabled(true);
  ApplyJoinButtonRule();
}

void TMainWindow::ApplyJoinButtonRule() {
  const TJoinBlocker blocker = JoinBlocker(mSession.Sources, TargetEdit->text());
  JoinButton->setToolTip(blocker.Text);
  JoinButton->setEnabled(blocker.Text.isEmpty());
  // A fault of the parts is logged once, when it first shows.
  if (!blocker.Fault.isEmpty() && blocker.Fault != mLoggedFault) {
    LogPane->appendPlainText(blocker.Fault);
    LogPane->appendPlainText(QString());
  }
  mLoggedFault = blocker.Fault;
}

void TMainWindow::RunCommand(const std::function<void()>& command) {
  try {
    command();
  } catch (const TError& error) {
    mApplication.ShowException(this, FromCore(ErrorText(error)));
    RecoverAfterError();
  } catch (const std::exception& error) {  // the gauge's range and whatever the library raises
    mApplication.ShowException(this, FromCore(error.what()));
    RecoverAfterError();
  }
  if (mCloseRequested) close();
}

void TMainWindow::RecoverAfterError() {
  FillSourceGrid();
  ApplyButtonRule();
}

TMainWindow::TBusyGuard::TBusyGuard(TMainWindow& window) : mWindow(window) {
  mWindow.AddButton->setEnabled(false);
  mWindow.RemoveButton->setEnabled(false);
  mWindow.TargetButton->setEnabled(false);
  mWindow.JoinButton->setText(StopCaption);
  mWindow.JoinButton->setToolTip(QString());
  mWindow.JoinButton->setEnabled(true);
  mWindow.mStopRequested = false;
  mWindow.mBusy = true;
}

TMainWindow::TBusyGuard::~TBusyGuard() {
  mWindow.mBusy = false;
  // Off until the button rule gives it back, also during an error report.
  mWindow.JoinButton->setText(JoinCaption);
  mWindow.JoinButton->setEnabled(false);
}

void TMainWindow::closeEvent(QCloseEvent* event) {
  if (!mBusy) {
    event->accept();
    return;
  }
  // The command stops at its next event pass; the window closes after it.
  event->ignore();
  if (mAskingToClose) return;
  mAskingToClose = true;
  const bool stop = mApplication.Dialogs().Ask(
      this, mApplication.Title(), QStringLiteral("Der Vorgang läuft noch. Abbrechen und beenden?"));
  mAskingToClose = false;
  if (stop && mBusy) {
    mCloseRequested = true;
    RequestStop();
  }
}

namespace {
QStringList DroppedFiles(const QMimeData* data) {
  QStringList files;
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    // The URL's percent-escapes hold the name's bytes, also those that are no UTF-8.
    const std::string path =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
    std::error_code ignored;
    if (!std::filesystem::is_directory(path, ignored)) files << FileNameText(path);
  }
  return files;
}
}  // namespace

void TMainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (AddButton->isEnabled() && !mBusy && !DroppedFiles(event->mimeData()).isEmpty())
    event->acceptProposedAction();
}

void TMainWindow::dropEvent(QDropEvent* event) {
  const QStringList files = DroppedFiles(event->mimeData());
  if (files.isEmpty() || mBusy || !AddButton->isEnabled()) return;
  event->acceptProposedAction();
  mDroppedFiles += files;
  // The surveys run after the drop has been answered, not inside it.
  QTimer::singleShot(0, this, &TMainWindow::AddDroppedFiles);
}

void TMainWindow::AddDroppedFiles() {
  if (mAddingDropped) return;
  mAddingDropped = true;
  QStringList files;
  files.swap(mDroppedFiles);
  if (isVisible()) AddFiles(files);
  mAddingDropped = false;
}

}  // namespace morlint
