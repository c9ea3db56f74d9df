/*
 * The main window. It builds its controls at fixed coordinates for a 549 x 338 client area and
 * forwards the buttons, the target edit and dropped files to the core's session functions. The
 * work of each button runs inside RunCommand, which shows any exception in the default error
 * report and restores the buttons. FBusy marks a running survey or join, during which closing,
 * drops and enabling the remove button wait. The grid is refilled from FSession.Sources after each
 * change and painted cell by cell, with FSelectedIndex marking the chosen row.
 */
#include "Haupt.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include "Commands.h"
#include "Errors.h"
#include "GaugeWidget.h"
#include "Sources.h"
#include "StringGrid.h"

namespace {

// The form was laid out for a window of 557 x 365 with the classic frame of
// 4 pixels and a caption of 19; the client area is what remains.
constexpr int FormWidth = 557;
constexpr int FormHeight = 365;
// The client area is 549 x 338: 557 less two frames of 4, and 365 less the caption of 19 and two
// frames of 4.
constexpr int ClientWidth = FormWidth - 2 * 4;
constexpr int ClientHeight = FormHeight - 19 - 2 * 4;

constexpr int GridRows = 4;
constexpr int GridRowHeight = 19;
constexpr int GridHeight = 84;
constexpr int PathWidth = 290;
// With more than four rows, the path column gives up 17 pixels, 273 instead of 290.
constexpr int PathWidthScrolled = 273;
constexpr int TimecodeWidth = 80;

const QColor TextColor(0, 0, 255);
const QColor EvenRowColor(255, 255, 192);
const QColor OddRowColor(223, 235, 255);
const QColor SelectedRowColor(224, 0, 224);

// Both conversions go through std::string as UTF-8.
QString FromCore(const std::string& text) { return QString::fromStdString(text); }
std::string ToCore(const QString& text) { return text.toStdString(); }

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

TForm1::TForm1(TApplication& application, QWidget* parent)
    : QWidget(parent), Application(application) {
  setObjectName(QStringLiteral("Form1"));
  QFont formFont(QStringLiteral("MS Sans Serif"));
  formFont.setStyleHint(QFont::SansSerif);
  formFont.setPixelSize(11);
  setFont(formFont);
  // This is the designed client size; FormCreate then centres the window.
  resize(ClientWidth, ClientHeight);
  setAcceptDrops(true);
  // FormCreate configures the controls, so they must exist first.
  CreateControls();
  FormCreate();
}

TForm1::~TForm1() {
  // Program end: the list and the target name go with the window.
  FSession.Sources.clear();
  FSession.TargetFile.clear();
}

void TForm1::CreateControls() {
  Bu_SVCDHinzu = MakeButton(this, "Bu_SVCDHinzu", QStringLiteral("Hinzufügen"), {8, 8, 75, 25});
  Bu_SVCDWeg = MakeButton(this, "Bu_SVCDWeg", QStringLiteral("Löschen"), {8, 36, 75, 25});

  SG_SVCD = new TStringGrid(this);
  SG_SVCD->setObjectName(QStringLiteral("SG_SVCD"));
  SG_SVCD->setGeometry(88, 8, 457, 83);
  // The grid calls back for every cell it paints and for every cell the user selects; both
  // handlers read FSession and FSelectedIndex.
  SG_SVCD->OnDrawCell = [this](int col, int row, const QRect& rect, QPainter& canvas) {
    SG_SVCDDrawCell(col, row, rect, canvas);
  };
  SG_SVCD->OnSelectCell = [this](int col, int row) { SG_SVCDSelectCell(col, row); };

  Bevel1 = MakeBevel(this, "Bevel1", {0, 97, 549, 3});
  Bu_MPEG = MakeButton(this, "Bu_MPEG", QStringLiteral("MPEG"), {8, 104, 75, 25});

  Ed_MPEG = new QLineEdit(this);
  Ed_MPEG->setObjectName(QStringLiteral("Ed_MPEG"));
  Ed_MPEG->setGeometry(88, 106, 457, 21);

  Bevel2 = MakeBevel(this, "Bevel2", {0, 135, 549, 3});
  Bu_Kopieren = MakeButton(this, "Bu_Kopieren", QStringLiteral("Kopieren"), {8, 144, 75, 25});

  Ga_Kopieren = new TGaugeWidget(this);
  Ga_Kopieren->setObjectName(QStringLiteral("Ga_Kopieren"));
  Ga_Kopieren->setGeometry(88, 144, 457, 25);

  Me_Log = new QPlainTextEdit(this);
  Me_Log->setObjectName(QStringLiteral("Me_Log"));
  Me_Log->setGeometry(0, 176, 545, 153);
  // FormCreate clears this placeholder text again.
  Me_Log->setPlainText(QStringLiteral("Me_Log"));
  Me_Log->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Me_Log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Me_Log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Me_Log->setReadOnly(false);
  Me_Log->setTabChangesFocus(true);

  // Focus moves through the left-hand buttons and the target edit before the remove button and the
  // grid, not in creation order.
  QWidget::setTabOrder(Bu_SVCDHinzu, Bu_MPEG);
  QWidget::setTabOrder(Bu_MPEG, Ed_MPEG);
  QWidget::setTabOrder(Ed_MPEG, Bu_Kopieren);
  QWidget::setTabOrder(Bu_Kopieren, Bu_SVCDWeg);
  QWidget::setTabOrder(Bu_SVCDWeg, SG_SVCD);
  QWidget::setTabOrder(SG_SVCD, Me_Log);
  Bu_SVCDHinzu->setFocus();

  connect(Bu_SVCDHinzu, &QPushButton::clicked, this, &TForm1::Bu_SVCDHinzuClick);
  connect(Bu_SVCDWeg, &QPushButton::clicked, this, &TForm1::Bu_SVCDWegClick);
  connect(Bu_MPEG, &QPushButton::clicked, this, &TForm1::Bu_MPEGClick);
  connect(Bu_Kopieren, &QPushButton::clicked, this, &TForm1::Bu_KopierenClick);
  connect(Ed_MPEG, &QLineEdit::textChanged, this, &TForm1::Ed_MPEGChange);
}

void TForm1::FormCreate() {
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(FormWidth / 2, FormHeight / 2));
  setWindowTitle(QStringLiteral("Morlint"));

  SG_SVCD->resize(SG_SVCD->width(), GridHeight);
  // Crisp cell texts in the one text colour, as the bitmap font drew them.
  QFont gridFont = SG_SVCD->font();
  gridFont.setStyleStrategy(QFont::NoAntialias);
  SG_SVCD->setFont(gridFont);
  SG_SVCD->SetRowCount(GridRows);
  SG_SVCD->SetColCount(3);
  SG_SVCD->SetDefaultRowHeight(GridRowHeight);
  SG_SVCD->SetColWidth(0, PathWidth);
  SG_SVCD->SetColWidth(1, TimecodeWidth);
  SG_SVCD->SetColWidth(2, TimecodeWidth);

  // No row is selected yet, so the remove button starts disabled. The join button stays off until
  // ApplyJoinButtonRule finds a chain and a target.
  FSelectedIndex = -1;
  Bu_SVCDWeg->setEnabled(false);
  Ga_Kopieren->SetForeColor(Qt::blue);

  Me_Log->clear();
  // No "New Courier" exists anywhere; the name stays, the system's fixed font stands in.
  QFont logFont = Me_Log->font();
  // The first family is tried first; the system's fixed font is used when it is absent.
  logFont.setFamilies({QStringLiteral("New Courier"),
                       QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
  logFont.setStyleHint(QFont::TypeWriter);
  logFont.setFixedPitch(true);
  Me_Log->setFont(logFont);

  Bu_Kopieren->setEnabled(false);
}

void TForm1::LogLine(const std::string& text) { Me_Log->appendPlainText(FromCore(text)); }

void TForm1::ProcessMessages() { Application.ProcessMessages(); }

TGauge& TForm1::Gauge() { return *Ga_Kopieren; }

void TForm1::Bu_SVCDHinzuClick() {
  QString fileName;
  // A confirmed choice is surveyed by AddFile. Otherwise only the focus and the button states are
  // refreshed.
  if (Application.Dialogs().OpenFile(this, fileName)) {
    AddFile(fileName);
    return;
  }
  RunCommand([this] {
    SG_SVCD->setFocus();
    ApplyButtonRule();
  });
}

void TForm1::AddFile(const QString& fileName) {
  // Capturing by reference is enough because the command runs before AddFile returns.
  RunCommand([&] {
    // The callback handed to AddSourceFile disables every button and sets FBusy. FBusy is cleared
    // again once AddSourceFile returns, and RunCommand also clears it after an exception.
    AddSourceFile(FSession, ToCore(fileName), *this, [this] {
      DisableButtons();
      FBusy = true;
    });
    FBusy = false;
    FillGrid();
    SG_SVCD->setFocus();
    ApplyButtonRule();
  });
}

void TForm1::Bu_MPEGClick() {
  RunCommand([this] {
    QString chosen;
    if (Application.Dialogs().SaveFile(this, chosen)) {
      // The chosen name goes through TargetFileName before it is shown. Setting the text also
      // fires Ed_MPEGChange.
      const QString name = FromCore(TargetFileName(ToCore(chosen)));
      Ed_MPEG->setText(name);
      FSession.TargetFile = ToCore(name);
    }
    // The target is logged and the join button rechecked whether or not the dialog was confirmed.
    LogTargetFile(FSession, *this);
    ApplyJoinButtonRule();
  });
}

// Keeps the session's target in step with every edit, whether typed or set by Bu_MPEGClick.
void TForm1::Ed_MPEGChange(const QString& text) { FSession.TargetFile = ToCore(text); }

void TForm1::Bu_SVCDWegClick() {
  RunCommand([this] {
    if (FSession.Sources.empty()) return;
    // The button is disabled without a selected row; a stale index removes nothing.
    if (FSelectedIndex < 0 || static_cast<std::size_t>(FSelectedIndex) >= FSession.Sources.size())
      return;
    // The selection is cleared afterwards, so the remove button stays off until a row is chosen
    // again.
    RemoveSourceFile(FSession, static_cast<std::size_t>(FSelectedIndex), *this);
    Bu_SVCDWeg->setEnabled(false);
    FSelectedIndex = -1;
    FillGrid();
    ApplyJoinButtonRule();
  });
}

void TForm1::Bu_KopierenClick() {
  RunCommand([this] {
    // While the join runs, the buttons are off, and FBusy defers closing, ignores drops and keeps
    // a row selection from enabling the remove button.
    DisableButtons();
    FBusy = true;
    RunJoin(FSession, *this);
    FBusy = false;
    ApplyButtonRule();
  });
}

void TForm1::FillGrid() {
  // Every cell is blanked first, so an empty list leaves blank rows at the current row count.
  for (int row = 0; row < SG_SVCD->RowCount(); ++row)
    for (int col = 0; col < 3; ++col) SG_SVCD->SetCell(col, row, QString());
  const TSources& sources = FSession.Sources;
  if (sources.empty()) return;

  const int count = static_cast<int>(sources.size());
  // At least four rows always show; six sources give six rows and the narrower path column.
  SG_SVCD->SetRowCount(count <= GridRows ? GridRows : count);
  SG_SVCD->SetColWidth(0, SG_SVCD->RowCount() > GridRows ? PathWidthScrolled : PathWidth);
  for (int row = 0; row < count; ++row) {
    const TTimecodes& entry = sources[static_cast<std::size_t>(row)];
    SG_SVCD->SetCell(0, row, FromCore(entry.FileName));
    SG_SVCD->SetCell(1, row, FromCore(entry.FirstTimecode));
    SG_SVCD->SetCell(2, row, FromCore(entry.LastTimecode));
  }
}

void TForm1::SG_SVCDDrawCell(int col, int row, const QRect& rect, QPainter& canvas) {
  // Rows alternate between yellow and blue grounds by parity, and the selected row's magenta
  // overrides either.
  QColor background = row % 2 == 0 ? EvenRowColor : OddRowColor;
  if (row == FSelectedIndex) background = SelectedRowColor;

  // The text on the row's ground covers whatever the grid drew: paths from the
  // left, time codes centred, cut at the cell's edges.
  const QString text = SG_SVCD->Cell(col, row);
  const QFontMetrics metrics(canvas.font());
  int left = rect.left() + 2;
  // Time codes are centred: in an 80-pixel cell, text 60 pixels wide starts 10 pixels in.
  if (col != 0) left = rect.left() + (rect.width() - metrics.horizontalAdvance(text)) / 2;
  canvas.setClipRect(rect);
  canvas.fillRect(rect, background);
  canvas.setPen(TextColor);
  canvas.drawText(left, rect.top() + 2 + metrics.ascent(), text);
}

void TForm1::SG_SVCDSelectCell(int, int row) {
  // Clicks on the filler rows beyond the list change nothing.
  if (FSession.Sources.empty() || row < 0 ||
      static_cast<std::size_t>(row) >= FSession.Sources.size())
    return;
  FSelectedIndex = row;
  // The list must not change while a survey or a join runs.
  if (!FBusy) Bu_SVCDWeg->setEnabled(true);
  // The grid is repainted at once so the new selection colour shows without waiting for the next
  // update.
  SG_SVCD->viewport()->repaint();
}

void TForm1::DisableButtons() {
  Bu_SVCDHinzu->setEnabled(false);
  Bu_SVCDWeg->setEnabled(false);
  Bu_MPEG->setEnabled(false);
  Bu_Kopieren->setEnabled(false);
}

void TForm1::ApplyButtonRule() {
  Bu_SVCDHinzu->setEnabled(true);
  // The remove button follows the selection, and the join button follows ApplyJoinButtonRule.
  Bu_SVCDWeg->setEnabled(FSelectedIndex >= 0);
  Bu_MPEG->setEnabled(true);
  ApplyJoinButtonRule();
}

void TForm1::ApplyJoinButtonRule() {
  // Joining needs a chain that CheckSources accepts and a non-empty target. Every caller runs
  // inside RunCommand, so an exception from CheckSources here reaches RunCommand's handler.
  Bu_Kopieren->setEnabled(CheckSources(FSession.Sources) && !Ed_MPEG->text().isEmpty());
}

void TForm1::RunCommand(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& error) {  // EMorlintError and whatever the library raises
    FBusy = false;
    Application.ShowException(this, QString::fromStdString(error.what()));
    RecoverAfterError();
  }
  FBusy = false;
  // A close requested during the command is carried out only now, after FBusy has been cleared.
  if (FCloseRequested) close();
}

void TForm1::RecoverAfterError() {
  FillGrid();
  Bu_SVCDHinzu->setEnabled(true);
  Bu_SVCDWeg->setEnabled(FSelectedIndex >= 0);
  Bu_MPEG->setEnabled(true);
  bool chain = false;
  try {
    // This runs from the catch handler, so the check must not throw again; EConvertError is caught
    // and leaves the join button off.
    chain = CheckSources(FSession.Sources);
  } catch (const EConvertError&) {
    // An entry without time codes: no chain until it is removed.
  }
  Bu_Kopieren->setEnabled(chain && !Ed_MPEG->text().isEmpty());
}

void TForm1::closeEvent(QCloseEvent* event) {
  // A survey or a join runs to its end first; the window closes after it.
  if (FBusy) {
    // The request is remembered, and RunCommand closes the window when the command ends.
    FCloseRequested = true;
    event->ignore();
    return;
  }
  event->accept();
}

namespace {
QStringList DroppedFiles(const QMimeData* data) {
  QStringList files;
  if (!data || !data->hasUrls()) return files;
  // Only local files count; folders and non-local URLs are skipped without a message.
  for (const QUrl& url : data->urls())
    if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isDir()) files << url.toLocalFile();
  return files;
}
}  // namespace

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  // The drag is accepted only when adding is possible and at least one plain local file is among
  // the URLs.
  if (Bu_SVCDHinzu->isEnabled() && !FBusy && !DroppedFiles(event->mimeData()).isEmpty())
    event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const QStringList files = DroppedFiles(event->mimeData());
  if (files.isEmpty() || FBusy || !Bu_SVCDHinzu->isEnabled()) return;
  event->acceptProposedAction();
  // Files from several drops queue up in FDroppedFiles until the timer runs.
  FDroppedFiles += files;
  // The surveys run after the drop has been answered, not inside it.
  QTimer::singleShot(0, this, &TForm1::AddDroppedFiles);
}

void TForm1::AddDroppedFiles() {
  // A call that arrives while the queue is being worked, for instance from a later drop's timer,
  // returns at once, and the loop already running takes its files.
  if (FAddingDropped) return;
  FAddingDropped = true;
  // The loop stops on a close request or a hidden window, and any files still queued are
  // discarded.
  while (!FDroppedFiles.isEmpty() && !FCloseRequested && isVisible())
    AddFile(FDroppedFiles.takeFirst());
  FDroppedFiles.clear();
  FAddingDropped = false;
}
