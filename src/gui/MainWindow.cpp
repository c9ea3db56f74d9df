#include "gui/MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSocketNotifier>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "core/commands/CommandThread.h"
#include "core/commands/Commands.h"
#include "core/commands/RunJoin.h"
#include "core/commands/StopSignals.h"
#include "core/io/Error.h"
#include "core/model/Sources.h"
#include "core/target/TargetName.h"
#include "core/target/TargetPolicy.h"
#include "core/text/ErrorText.h"
#include "core/text/JoinNarrator.h"
#include "core/text/LogWords.h"
#include "core/text/ReasonText.h"
#include "core/text/Translate.h"
#include "gui/FileNames.h"
#include "gui/GaugeWidget.h"
#include "gui/JoinReadiness.h"
#include "gui/ListColours.h"
#include "gui/ManPageHtml.h"
#include "gui/Notification.h"
#include "gui/PathDelegate.h"
#include "gui/RelayHost.h"
#include "gui/SeamListModel.h"
#include "gui/SeamPreviewer.h"
#include "gui/Settings.h"
#include "gui/SourceModel.h"
#include "gui/TimelineStrip.h"
#include "gui/Worker.h"

namespace morlint {

namespace {

// The window's smallest size, and the size it starts at: room for a part's
// file name and its folder beside the time codes.
constexpr QSize SmallestSize(549, 338);
constexpr QSize StartSize(800, 500);

constexpr int MaxLogLines = 10000;

const QString WindowTitle = QStringLiteral("Morlint");

// The core's texts and names, for the eye.
QString FromCore(const std::string& text) { return ShownText(text); }

bool Exists(const std::string& name) {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0;
}

// The file a name leads to now; a replaced or rewritten one is another.
TFileStamp StampOf(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return {};
  return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

}  // namespace

TMainWindow::TMainWindow(TApplication& application, QWidget* parent)
    : QMainWindow(parent),
      mApplication(application),
      mModel(new TSourceModel(this)),
      mSeamModel(new TSeamListModel(this)),
      mWorker(new TWorker(this)),
      mPreviewer(new TSeamPreviewer([this](const TSeamList& seams) { SeamsRead(seams); }, this)) {
  setWindowTitle(WindowTitle);
  setAcceptDrops(true);
  CreateControls();
  CreateMenus();
  ApplyColours();
  ShowSources();
  ApplyButtonRule();
  PlaceAtStart();
}

TMainWindow::~TMainWindow() {
  // The worker uses the host; it stops at its next step, or is abandoned.
  if (mHost) mHost->RequestStop();
  delete mWorker;
  if (mHost) mHost->Abandon();
  delete mPreviewer;
}

void TMainWindow::CreateControls() {
  SourceView = new QTableView;
  SourceView->setModel(mModel);
  SourceView->setItemDelegateForColumn(TSourceModel::FolderColumn, new TPathDelegate(SourceView));
  SourceView->setSelectionBehavior(QAbstractItemView::SelectRows);
  SourceView->setSelectionMode(QAbstractItemView::SingleSelection);
  SourceView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SourceView->setAlternatingRowColors(true);
  SourceView->setWordWrap(false);
  // A long name keeps its start and its extension.
  SourceView->setTextElideMode(Qt::ElideMiddle);
  SourceView->setTabKeyNavigation(false);
  SourceView->verticalHeader()->hide();
  QHeaderView* header = SourceView->horizontalHeader();
  header->setSectionResizeMode(QHeaderView::ResizeToContents);
  // The name and the folder share what the time codes leave.
  header->setSectionResizeMode(TSourceModel::FileColumn, QHeaderView::Stretch);
  header->setSectionResizeMode(TSourceModel::FolderColumn, QHeaderView::Stretch);
  header->setHighlightSections(false);
  SourceView->verticalHeader()->setDefaultSectionSize(SourceView->fontMetrics().height() + 6);
  // A header and two rows: the splitter gives the list the rest.
  SourceView->setMinimumHeight(header->sizeHint().height() +
                               2 * SourceView->verticalHeader()->defaultSectionSize() + 4);

  AddButton = new QPushButton(tr("Hin&zufügen"));
  RemoveButton = new QPushButton(tr("&Löschen"));
  RemoveButton->setToolTip(tr("Nimmt den gewählten Teil aus der Liste; die Datei selbst bleibt."));
  TargetEdit = new QLineEdit;
  // A dropped file is a part to add (the window takes it), not text to paste.
  TargetEdit->setAcceptDrops(false);
  TargetEdit->setClearButtonEnabled(true);
  TargetLabel = new QLabel(tr("Zi&eldatei:"));
  TargetLabel->setBuddy(TargetEdit);
  TargetButton = new QPushButton(tr("&MPEG"));
  ProgressGauge = new TGaugeWidget;
  JoinButton = new QPushButton(tr("&Kopieren"));
  // Enter on a focused button presses it, as Space does.
  for (QPushButton* button : {AddButton, RemoveButton, TargetButton, JoinButton})
    button->setAutoDefault(true);

  Timeline = new TTimelineStrip;
  SeamView = new QTableView;
  SeamView->setModel(mSeamModel);
  SeamView->setSelectionBehavior(QAbstractItemView::SelectRows);
  SeamView->setSelectionMode(QAbstractItemView::SingleSelection);
  SeamView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SeamView->setWordWrap(false);
  SeamView->setTabKeyNavigation(false);
  SeamView->verticalHeader()->hide();
  // Kind and proof share the width and are cut short; each row's tooltip holds them whole.
  SeamView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SeamView->setTextElideMode(Qt::ElideRight);
  QHeaderView* seamHeader = SeamView->horizontalHeader();
  seamHeader->setSectionResizeMode(QHeaderView::ResizeToContents);
  seamHeader->setSectionResizeMode(TSeamListModel::KindColumn, QHeaderView::Stretch);
  seamHeader->setSectionResizeMode(TSeamListModel::ProofColumn, QHeaderView::Stretch);
  seamHeader->setHighlightSections(false);
  SeamView->verticalHeader()->setDefaultSectionSize(SeamView->fontMetrics().height() + 6);
  // As high as the picture beside it; more seams scroll.
  SeamView->setFixedHeight(Timeline->sizeHint().height());
  SeamView->setAccessibleName(tr("Nähte"));
  connect(Timeline, &TTimelineStrip::SeamsChanged, this,
          [this] { mSeamModel->SetRows(Timeline->SeamRows()); });

  LogPane = new QPlainTextEdit;
  LogPane->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  LogPane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  LogPane->setReadOnly(true);
  // Header-dense parts log many lines; the oldest go first.
  LogPane->setMaximumBlockCount(MaxLogLines);
  LogPane->setAcceptDrops(false);
  LogPane->viewport()->setAcceptDrops(false);
  LogPane->setTabChangesFocus(true);
  // No "New Courier" exists anywhere; the name stays, the desktop's fixed font stands in.
  QFont logFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  logFont.setFamilies({QStringLiteral("New Courier"), logFont.family()});
  logFont.setStyleHint(QFont::TypeWriter);
  logFont.setFixedPitch(true);
  LogPane->setFont(logFont);
  LogPane->setMinimumHeight(3 * QFontMetrics(logFont).lineSpacing() + 8);

  auto* listPanel = new QWidget;
  auto* listLayout = new QGridLayout(listPanel);
  listLayout->setContentsMargins(0, 0, 0, 0);
  listLayout->addWidget(SourceView, 0, 0, 3, 1);
  listLayout->addWidget(AddButton, 0, 1);
  listLayout->addWidget(RemoveButton, 1, 1);
  listLayout->setRowStretch(2, 1);

  auto* lowerPanel = new QWidget;
  auto* lowerLayout = new QVBoxLayout(lowerPanel);
  lowerLayout->setContentsMargins(0, 0, 0, 0);
  auto* targetLayout = new QGridLayout;
  targetLayout->addWidget(TargetLabel, 0, 0);
  targetLayout->addWidget(TargetEdit, 0, 1);
  targetLayout->addWidget(TargetButton, 0, 2);
  targetLayout->addWidget(ProgressGauge, 1, 0, 1, 2);
  targetLayout->addWidget(JoinButton, 1, 2);
  lowerLayout->addLayout(targetLayout);
  auto* seamLayout = new QHBoxLayout;
  seamLayout->addWidget(Timeline, 1);
  seamLayout->addWidget(SeamView, 1);
  lowerLayout->addLayout(seamLayout);
  lowerLayout->addWidget(LogPane, 1);
  // The buttons of both panels one width, so that they line up.
  const int buttonWidth = std::max({AddButton->sizeHint().width(), RemoveButton->sizeHint().width(),
                                    TargetButton->sizeHint().width(),
                                    QPushButton(tr("&Abbrechen")).sizeHint().width()});
  for (QPushButton* button : {AddButton, RemoveButton, TargetButton, JoinButton})
    button->setMinimumWidth(buttonWidth);

  Splitter = new QSplitter(Qt::Vertical);
  Splitter->addWidget(listPanel);
  Splitter->addWidget(lowerPanel);
  Splitter->setChildrenCollapsible(false);
  Splitter->setStretchFactor(0, 1);
  Splitter->setStretchFactor(1, 1);
  // The style's margins around it all, as a dialog has them.
  auto* central = new QWidget;
  auto* centralLayout = new QVBoxLayout(central);
  centralLayout->addWidget(Splitter);
  setCentralWidget(central);
  statusBar()->setSizeGripEnabled(false);

  QWidget::setTabOrder(SourceView, AddButton);
  QWidget::setTabOrder(AddButton, RemoveButton);
  QWidget::setTabOrder(RemoveButton, TargetEdit);
  QWidget::setTabOrder(TargetEdit, TargetButton);
  QWidget::setTabOrder(TargetButton, JoinButton);
  QWidget::setTabOrder(JoinButton, SeamView);
  QWidget::setTabOrder(SeamView, LogPane);
  AddButton->setFocus();

  connect(AddButton, &QPushButton::clicked, this, &TMainWindow::AddClicked);
  connect(RemoveButton, &QPushButton::clicked, this, &TMainWindow::RemoveClicked);
  connect(TargetButton, &QPushButton::clicked, this, &TMainWindow::TargetClicked);
  connect(JoinButton, &QPushButton::clicked, this, &TMainWindow::JoinClicked);
  connect(TargetEdit, &QLineEdit::textChanged, this, &TMainWindow::TargetEdited);
  connect(SourceView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TMainWindow::ApplyButtonRule);
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
          &TMainWindow::RequestStop);
  // The signal handler only writes a byte; the event loop brings it here.
  if (const int fd = StopSignalDescriptor(); fd >= 0)
    connect(new QSocketNotifier(fd, QSocketNotifier::Read, this), &QSocketNotifier::activated, this,
            &TMainWindow::StopSignalled);
}

void TMainWindow::CreateMenus() {
  QMenu* file = menuBar()->addMenu(tr("&Datei"));
  AddAction = file->addAction(tr("Teile &hinzufügen…"), this, &TMainWindow::AddClicked);
  AddAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  TargetAction = file->addAction(tr("&Zieldatei wählen…"), this, &TMainWindow::TargetClicked);
  TargetAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  JoinAction = file->addAction(tr("&Verbinden"), this, &TMainWindow::JoinClicked);
  JoinAction->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
  file->addSeparator();
  QuitAction = file->addAction(tr("&Beenden"), this, &QWidget::close);
  QuitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  QMenu* edit = menuBar()->addMenu(tr("&Bearbeiten"));
  RemoveAction = edit->addAction(tr("&Entfernen"), this, &TMainWindow::RemoveClicked);
  RemoveAction->setShortcut(QKeySequence(Qt::Key_Delete));
  // Entf removes a part where the list has the focus; in the target field it deletes a letter.
  RemoveAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  SourceView->addAction(RemoveAction);
  RemoveAllAction = edit->addAction(tr("&Alle entfernen"), this, &TMainWindow::RemoveAllClicked);

  QMenu* help = menuBar()->addMenu(tr("&Hilfe"));
  HelpAction = help->addAction(tr("&Hilfe zu Morlint"), this, &TMainWindow::HelpClicked);
  HelpAction->setShortcut(QKeySequence(Qt::Key_F1));
  AboutAction = help->addAction(tr("Ü&ber Morlint"), this, &TMainWindow::AboutClicked);
}

void TMainWindow::PlaceAtStart() {
  setMinimumSize(SmallestSize);
  if (restoreGeometry(WindowGeometry())) return;
  resize(StartSize);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TMainWindow::ApplyColours() {
  SourceView->setPalette(ListPalette(palette()));
  ProgressGauge->SetForeColor(GaugeColour(palette()));
}

void TMainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) ApplyColours();
}

int TMainWindow::SelectedIndex() const {
  const QModelIndexList rows = SourceView->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.constFirst().row();
}

bool TMainWindow::Busy() const { return mWorker->Running(); }

bool TMainWindow::SeamsPending() const { return mPreviewer->Pending(); }

void TMainWindow::Log(TSeverity severity, const std::string& text) {
  AppendLog(FromCore(ShownLogLine(severity, text)));
}

void TMainWindow::AppendLog(const QString& line) {
  // The log follows its newest line unless the user has scrolled up.
  QScrollBar* bar = LogPane->verticalScrollBar();
  const bool following = bar->value() == bar->maximum();
  LogPane->appendPlainText(line);
  if (following) bar->setValue(bar->maximum());
}

void TMainWindow::ShowSeams(const TSeamList& seams) { Timeline->SetSeams(seams); }

void TMainWindow::StartCommand(bool join, std::function<void(THost&)> command,
                               std::function<void(const QString& error)> done) {
  mHost = std::make_shared<TRelayHost>(
      this, TRelayHost::TShow{
                [this](TSeverity severity, const std::string& line) { Log(severity, line); },
                [this](std::uint64_t done, std::uint64_t total) { ShowProgress(done, total); },
                [this](const TSeamList& seams) { ShowSeams(seams); },
            });
  SetBusy(true, join);
  // A preview waits for the commands that change the list; one that reads goes on alongside.
  mPreviewer->Hold(true);
  mWorker->Run([command = std::move(command), host = mHost] { command(*host); },
               [this, done = std::move(done)](const QString& error) {
                 mHost.reset();
                 SetBusy(false, false);
                 done(error);
                 if (Busy()) return;  // the next file is surveyed
                 // A question whether to stop what has ended asks about nothing.
                 if (mAskingToClose) mApplication.Dialogs().Withdraw();
                 if (mCloseRequested) close();
                 mPreviewer->Hold(false);
                 if (!SeamsPending()) emit Idle();
               });
}

void TMainWindow::SetBusy(bool busy, bool join) {
  mJoining = busy && join;
  // While a command runs the list must not change; the join button stops it.
  // Afterwards the button rule gives the rest back, after any error report.
  for (QPushButton* button : {AddButton, RemoveButton, TargetButton}) button->setEnabled(false);
  for (QAction* action : {AddAction, TargetAction, JoinAction, RemoveAction, RemoveAllAction})
    action->setEnabled(false);
  TargetEdit->setReadOnly(busy);
  JoinButton->setText(busy ? tr("&Abbrechen") : tr("&Kopieren"));
  JoinButton->setToolTip(QString());
  // Off until the button rule gives it back, also during an error report.
  JoinButton->setEnabled(busy);
  statusBar()->clearMessage();
  mCopyRate.Reset();
  if (busy && join) mJoinClock.start();
  if (busy && join)
    ShowProgressInTitle();
  else
    setWindowTitle(WindowTitle);
}

void TMainWindow::ShowProgress(std::uint64_t done, std::uint64_t total) {
  ProgressGauge->SetProgress(done, total);
  ShowProgressInTitle();
  if (!mJoining || !mHost || mHost->StopRequested()) return;  // a stop keeps its message
  mCopyRate.Add(done, total, std::chrono::milliseconds(mJoinClock.elapsed()));
  const QString pace = mCopyRate.Text();
  statusBar()->showMessage(pace.isEmpty() ? tr("Kopieren …") : tr("Kopieren: %1").arg(pace));
}

void TMainWindow::ShowProgressInTitle() {
  if (!mJoining) return;
  setWindowTitle(tr("%1 % – %2").arg(ProgressGauge->PercentDone()).arg(WindowTitle));
}

void TMainWindow::AddClicked() {
  if (Busy()) return;
  QStringList fileNames;
  if (mApplication.Dialogs().OpenFiles(this, LastFolder(), fileNames) && !fileNames.isEmpty()) {
    RememberFolderOf(fileNames.constFirst());
    for (QString& name : fileNames) name = FileNameText(RecoveredPath(name));
    AddFiles(fileNames);
    return;
  }
  SourceView->setFocus();
  ApplyButtonRule();
}

void TMainWindow::AddFiles(const QStringList& fileNames) {
  mPendingFiles += fileNames;
  if (!Busy()) AddNextFile();
}

void TMainWindow::AddNextFile() {
  if (mCloseRequested) mPendingFiles.clear();
  if (mPendingFiles.isEmpty()) return;
  const std::string fileName = FileNameBytes(mPendingFiles.takeFirst());
  // The worker surveys into a copy; the window's list changes when it is done.
  auto session = std::make_shared<TSession>(mSession);
  auto outcome = std::make_shared<TAddOutcome>(TAddOutcome::Added);
  StartCommand(
      false,
      [session, outcome, fileName](THost& host) {
        *outcome = AddSourceFile(*session, fileName, host);
      },
      [this, session, outcome](const QString& error) {
        // A failed sort leaves the new entry in the list, as an added one.
        mSession.Sources = session->Sources;
        if (!error.isEmpty()) mApplication.ShowException(this, error);
        if (*outcome == TAddOutcome::Added) ProgressGauge->Reset();
        if (*outcome == TAddOutcome::Stopped) mPendingFiles.clear();
        SuggestTarget();
        ShowSources();
        SourceView->setFocus();
        ApplyButtonRule();
        AddNextFile();
      });
}

void TMainWindow::TargetClicked() {
  if (Busy()) return;
  RunCommand([this] {
    QString chosen;
    if (mApplication.Dialogs().SaveFile(this, LastFolder(), chosen)) {
      RememberFolderOf(chosen);
      const QString name = FileNameText(TargetFileName(RecoveredPath(chosen), PartsExtension()));
      if (MayReplace(name)) {
        TargetEdit->setText(name);
        mSession.TargetFile = FileNameBytes(name);
        mSuggestedTarget.clear();
        Confirm(mSession.TargetFile);
        ProgressGauge->Reset();
      }
    }
    LogTargetFile(mSession, *this);
    mLoggedTarget = mSession.TargetFile;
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
  if (!Exists(FileNameBytes(name))) return true;
  return mApplication.Dialogs().Ask(this, mApplication.Title(),
                                    tr("Die Datei %1 existiert bereits. Soll sie ersetzt werden?")
                                        .arg(FromCore(FileNameBytes(name))));
}

void TMainWindow::Confirm(const std::string& target) {
  mConfirmedTarget = target;
  mConfirmedStamp = StampOf(target);
}

std::string TMainWindow::PartsExtension() const {
  return mSession.Sources.empty() ? std::string(".mpg")
                                  : morlint::PartsExtension(mSession.Sources.front().FileName);
}

void TMainWindow::SuggestTarget() {
  // A name the user typed or chose stays; one offered follows the first part.
  if (mSession.Sources.empty() ||
      (!mSession.TargetFile.empty() && mSession.TargetFile != mSuggestedTarget))
    return;
  const std::string suggested = SuggestedTargetName(mSession.Sources.front().FileName, Exists);
  TargetEdit->setText(FileNameText(suggested));  // as typed, which forgets the offer ...
  mSession.TargetFile = suggested;
  mSuggestedTarget = suggested;  // ... so it is remembered after
}

bool TMainWindow::MayWrite(const TSession& session, const TJoinReport& planned) {
  const std::string& target = session.TargetFile;
  // Asked now, as the copy is about to start: a file that has come or changed
  // since the user said yes is asked about again.
  const TFileStamp stamp = StampOf(target);
  const bool replaces = stamp.Exists && !(target == mConfirmedTarget && stamp == mConfirmedStamp);
  QStringList reasons;
  for (const std::string& text : UnprovenSeamTexts(session.Sources, planned))
    reasons << FromCore(text);
  if (reasons.isEmpty() && !replaces) return true;
  const QString name = FromCore(target);
  QString question;
  if (reasons.isEmpty()) {
    question = tr("Die Datei %1 existiert bereits. Soll sie ersetzt werden?").arg(name);
  } else {
    if (replaces) reasons << tr("Die Datei %1 existiert bereits und wird ersetzt.").arg(name);
    // One reason reads as one sentence before the question, several as a list.
    question = reasons.size() == 1 ? reasons.constFirst() + QLatin1Char(' ')
                                   : reasons.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
    question += tr("Trotzdem verbinden?");
  }
  if (!mApplication.Dialogs().Ask(this, mApplication.Title(), question)) return false;
  if (replaces) Confirm(target);
  return true;
}

void TMainWindow::TargetEdited(const QString& text) {
  if (Busy()) return;  // read-only then; the join has its target
  mSession.TargetFile = FileNameBytes(text);
  mSuggestedTarget.clear();
  ProgressGauge->Reset();
  ApplyJoinButtonRule();
}

void TMainWindow::RemoveClicked() {
  if (Busy()) return;
  const int row = SelectedIndex();
  // The button is off without a selected row; a stale one removes nothing.
  if (row < 0 || static_cast<std::size_t>(row) >= mSession.Sources.size()) return;
  RunCommand([&] { RemoveSourceFile(mSession, static_cast<std::size_t>(row), *this); });
  ProgressGauge->Reset();
  // The row that took its place is chosen, so that Entf goes on down the list.
  ShowSources(std::min(row, static_cast<int>(mSession.Sources.size()) - 1));
  ApplyButtonRule();
}

void TMainWindow::RemoveAllClicked() {
  if (Busy() || mSession.Sources.empty()) return;
  RunCommand([this] {
    while (!mSession.Sources.empty()) RemoveSourceFile(mSession, 0, *this);
  });
  // The next list is another film: its target is chosen or offered anew.
  mSession.TargetFile.clear();
  mSuggestedTarget.clear();
  Confirm({});
  TargetEdit->clear();
  ProgressGauge->Reset();
  ShowSources();
  ApplyButtonRule();
}

void TMainWindow::JoinClicked() {
  if (Busy()) {
    RequestStop();
    return;
  }
  ApplyJoinButtonRule();
  if (!JoinButton->isEnabled()) return;
  const std::string target = mSession.TargetFile;
  // The log names the target that this join writes.
  if (target != mLoggedTarget) {
    LogTargetFile(mSession, *this);
    mLoggedTarget = target;
  }
  if (mSeams) Timeline->SetSeams(*mSeams);  // known: the button rule waits for them

  auto session = std::make_shared<TSession>(mSession);
  auto report = std::make_shared<TJoinReport>();
  report->Outcome = TJoinOutcome::Stopped;
  auto resurveyed = std::make_shared<bool>(false);
  // Asked on the worker's thread; it waits for the answer while the window's thread shows it.
  const TGoAhead mayWrite = [this, session](const TJoinReport& planned) {
    bool yes = false;
    QMetaObject::invokeMethod(
        this, [&] { yes = MayWrite(*session, planned); }, Qt::BlockingQueuedConnection);
    return yes;
  };
  StartCommand(
      true,
      [session, report, resurveyed, mayWrite](THost& host) {
        // An abandoned join asks the window nothing.
        *report = JoinSession(*session, host, [&host, &mayWrite](const TJoinReport& planned) {
          return !host.StopRequested() && mayWrite(planned);
        });
        // The survey taken when a part was added no longer holds: take it anew.
        if (report->Outcome == TJoinOutcome::PartChanged)
          *resurveyed = ResurveyChangedParts(*session, host) > 0;
      },
      [this, session, report, resurveyed](const QString& error) {
        if (*resurveyed) {
          mSession.Sources = session->Sources;
          ShowSources();
        }
        JoinEnded(*report, error);
      });
}

void TMainWindow::JoinEnded(const TJoinReport& report, const QString& error) {
  const TJoinOutcome outcome = report.Outcome;
  const bool completed = error.isEmpty() && (outcome == TJoinOutcome::Completed ||
                                             outcome == TJoinOutcome::CompletedUnproven);
  // The copier counts whole kilobytes per block, which may leave the bar short of its end;
  // a stop or a failure leaves nothing done.
  if (completed)
    ProgressGauge->Fill();
  else
    ProgressGauge->Reset();
  // The join has logged why it refused; the button rule need not say it again.
  if (outcome == TJoinOutcome::NotAChain || outcome == TJoinOutcome::TargetRefused)
    mLoggedFault = JoinBlocker(mSession.Sources, mSeams, TargetEdit->text()).Fault;

  QString failure;
  if (!error.isEmpty()) {
    // Never only in a dialog.
    AppendLog(error);
    failure = error;
  } else if (outcome == TJoinOutcome::CopyFailed) {
    failure = FromCore(CopyFailureText(report));
  }
  const QString last = FromCore(WrittenSizeLine(report));
  statusBar()->showMessage(ResultText(report, failure));
  if (!failure.isEmpty()) mApplication.ShowException(this, failure);
  ApplyButtonRule();
  // A declined join ended at the user's own answer.
  if (outcome != TJoinOutcome::Declined &&
      ShouldNotify(std::chrono::milliseconds(mJoinClock.elapsed()), isActiveWindow()))
    NotifyDesktop(
        tr("Morlint: Verbinden beendet"),
        failure.isEmpty() ? last + QLatin1Char('\n') + FromCore(mSession.TargetFile) : failure);
}

QString TMainWindow::ResultText(const TJoinReport& report, const QString& failure) const {
  if (!failure.isEmpty()) return tr("Fehlgeschlagen: %1").arg(failure);
  switch (report.Outcome) {
    case TJoinOutcome::Completed:
      return tr("Verbunden. %1").arg(FromCore(WrittenSizeLine(report)));
    case TJoinOutcome::CompletedUnproven:
      return tr("Verbunden, mit einer nicht bewiesenen Naht. %1")
          .arg(FromCore(WrittenSizeLine(report)));
    case TJoinOutcome::Stopped:
      return tr("Abgebrochen; die Zieldatei ist unverändert.");
    case TJoinOutcome::Declined:
      return tr("Nicht verbunden.");
    case TJoinOutcome::NotAChain:
    case TJoinOutcome::SeamNotFound:
    case TJoinOutcome::Gap:
    case TJoinOutcome::TargetRefused:
    case TJoinOutcome::PartChanged:
    case TJoinOutcome::CopyFailed:
      break;
  }
  return tr("Nicht verbunden; das Protokoll sagt, warum.");
}

void TMainWindow::RequestStop() {
  if (!mHost) return;
  mHost->RequestStop();
  JoinButton->setEnabled(false);
  statusBar()->showMessage(tr("Wird abgebrochen …"));
  QTimer::singleShot(StopGrace, this, [this, host = std::weak_ptr<TRelayHost>(mHost)] {
    if (!host.expired() && host.lock() == mHost) AbandonStoppedCommand();
  });
}

void TMainWindow::AbandonStoppedCommand() {
  if (!mWorker->Abandon()) return;  // it has just ended: its end is on its way
  mHost->Abandon();
  mHost.reset();
  LogLine(Tr(StoppedLine.c_str()));
  mPendingFiles.clear();
  SetBusy(false, false);
  ProgressGauge->Reset();
  ShowSources();
  ApplyButtonRule();
  if (mCloseRequested) close();
  mPreviewer->Hold(false);
  if (!SeamsPending()) emit Idle();
}

void TMainWindow::StopSignalled() {
  char drained[16];
  while (::read(StopSignalDescriptor(), drained, sizeof drained) > 0) {
  }
  // A running command sees the signal at its next step; the window closes after it.
  if (Busy()) {
    mCloseRequested = true;
    RequestStop();
  } else {
    close();
  }
}

void TMainWindow::AboutClicked() {
  mApplication.Dialogs().ShowAbout(
      this, tr("Über Morlint"),
      tr("<h3>Morlint %1</h3>"
         "<p>Verbindet die Teile einer MPEG-Aufnahme zu einer Datei, ohne neu zu kodieren.</p>"
         "<p>Lizenz: GNU General Public License, Version 3 oder später.</p>"
         "<p><a href=\"%2\">%2</a></p>")
          .arg(QStringLiteral(MORLINT_VERSION), QStringLiteral(MORLINT_HOMEPAGE)));
}

void TMainWindow::HelpClicked() {
  mApplication.Dialogs().ShowHelp(this, tr("Hilfe zu Morlint"), WindowHelpHtml(CatalogLanguage()));
}

void TMainWindow::ShowSources(int selectRow) {
  // The entry chosen before stays chosen where it went.
  std::string chosen;
  if (const int row = SelectedIndex(); row >= 0 && row < mModel->rowCount())
    chosen = mModel->Sources()[static_cast<std::size_t>(row)].FileName;
  mModel->SetSources(mSession.Sources);
  // The preview reads the two ends of each pair that does not overlap, and a
  // read may block: the seams come when it is done, unknown until then.
  mSeams = mPreviewer->Ask(mSession.Sources);
  Timeline->SetParts(
      mSession.Sources,
      mSeams.value_or(TSeamList(std::max<std::size_t>(mSession.Sources.size(), 1) - 1)));
  if (selectRow < 0 && !chosen.empty())
    for (int row = 0; row < mModel->rowCount(); ++row)
      if (mSession.Sources[static_cast<std::size_t>(row)].FileName == chosen) {
        selectRow = row;
        break;
      }
  if (selectRow >= 0 && selectRow < mModel->rowCount())
    SourceView->selectionModel()->setCurrentIndex(
        mModel->index(selectRow, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TMainWindow::SeamsRead(const TSeamList& seams) {
  mSeams = seams;
  Timeline->SetParts(mSession.Sources, seams);
  ApplyJoinButtonRule();
  if (!Busy()) emit Idle();
}

void TMainWindow::ApplyButtonRule() {
  if (Busy()) return;
  AddButton->setEnabled(true);
  AddAction->setEnabled(true);
  const bool selected = SelectedIndex() >= 0;
  RemoveButton->setEnabled(selected);
  RemoveAction->setEnabled(selected);
  RemoveAllAction->setEnabled(!mSession.Sources.empty());
  TargetButton->setEnabled(true);
  TargetAction->setEnabled(true);
  ApplyJoinButtonRule();
}

void TMainWindow::ApplyJoinButtonRule() {
  if (Busy()) return;  // the button stops the command
  const TJoinBlocker blocker = JoinBlocker(mSession.Sources, mSeams, TargetEdit->text());
  JoinButton->setToolTip(blocker.Text);
  JoinButton->setEnabled(blocker.Text.isEmpty());
  JoinAction->setEnabled(blocker.Text.isEmpty());
  // A fault of the parts is logged once, when it first shows; a list still
  // being added to is not the user's yet.
  if (!mPendingFiles.isEmpty()) return;
  if (!blocker.Fault.isEmpty() && blocker.Fault != mLoggedFault) {
    AppendLog(blocker.Fault);
    AppendLog(QString());
  }
  mLoggedFault = blocker.Fault;
}

void TMainWindow::RunCommand(const std::function<void()>& command) {
  try {
    command();
  } catch (const TError& error) {
    mApplication.ShowException(this, FromCore(ErrorText(error)));
    ShowSources();
    ApplyButtonRule();
  }
}

void TMainWindow::closeEvent(QCloseEvent* event) {
  if (!Busy()) {
    RememberWindowGeometry(saveGeometry());
    event->accept();
    return;
  }
  // The command stops at its next step; the window closes after it.
  event->ignore();
  if (mAskingToClose) return;
  mAskingToClose = true;
  const bool stop = mApplication.Dialogs().Ask(
      this, mApplication.Title(), tr("Der Vorgang läuft noch. Abbrechen und beenden?"));
  mAskingToClose = false;
  if (stop && Busy()) {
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
  if (!Busy() && !DroppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TMainWindow::dropEvent(QDropEvent* event) {
  const QStringList files = DroppedFiles(event->mimeData());
  if (files.isEmpty() || Busy()) return;
  event->acceptProposedAction();
  AddFiles(files);
}

}  // namespace morlint
