// What the window tells beyond its log: the seam list, the status bar, the
// help, a part the survey found nothing in, and a question that the end of a
// join has answered.

#include <QAction>
#include <QApplication>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>

#include "ReadGate.h"
#include "WindowKit.h"
#include "core/text/ReasonText.h"
#include "gui/CopyRate.h"
#include "gui/ManPageHtml.h"
#include "gui/SeamListModel.h"

using namespace morlint;

namespace {

// Turns std::string paths into QString for comparing with the window's texts.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// Key and Tab tests need the window active so focus and key events reach it. This QVERIFY returns
// only from the helper, not from the test.
void Activate(QWidget& window) {
  window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window));
}

// Reads the display text of every column of one row, in column order.
QStringList Row(const QAbstractItemModel& model, int row) {
  QStringList cells;
  for (int column = 0; column < model.columnCount(); ++column)
    cells << model.data(model.index(row, column)).toString();
  return cells;
}

}  // namespace

// Window tests run through TWindowKit with its fake dialogs. The pace, the source model and the
// man page converter are also tested directly, with no window.
class TFeedbackTest : public QObject {
  Q_OBJECT

 private slots:
  void TheSeamListIsReachedByTabAndHoldsTheSeams();
  void TheStatusBarShowsTheResultOfAJoin();
  void TheStatusBarShowsThePaceDuringACopy();
  void ThePaceAndTheTimeLeftOfACopy_data();
  void ThePaceAndTheTimeLeftOfACopy();
  void AListStillBeingAddedToLogsNoGap();
  void AFileWithoutAStreamIsMarkedWithTheReason();
  void APartOrderedByItsClockShowsItsPositions();
  void TheQuitQuestionClosesWhenTheJoinEndsUnderIt();
  void F1OpensTheManPageInTheWindowsLanguage();
  void TheManPageBecomesRichText_data();
  void TheManPageBecomesRichText();
};

void TFeedbackTest::TheSeamListIsReachedByTabAndHoldsTheSeams() {
  TWindowKit kit;
  Activate(kit.Window);
  kit.Add(kit.PartA());
  kit.Add(kit.PartB());
  const QAbstractItemModel* seams = kit.Window.SeamView->model();
  QCOMPARE(seams->rowCount(), 1);
  // Before a join the proof column says "Noch nicht verbunden" and the fourth column is empty.
  QCOMPARE(Row(*seams, 0),
           QStringList({"1 → 2", "Überlappung an einem GOP-Header", "Noch nicht verbunden", ""}));
  kit.SetTarget(kit.Dir.File("film.mpg"));
  kit.Join();
  // After the join the proof text carries the count of agreeing bytes that the timeline holds for
  // that seam.
  QCOMPARE(seams->data(seams->index(0, TSeamListModel::ProofColumn)).toString(),
           QString("Bewiesen: %1 Byte stimmen überein")
               .arg(kit.Window.Timeline->Seams()[0].AgreeingBytes));
  // The row's tooltip is the picture's.
  const TTimelineSeam mark = kit.Window.Timeline->Layout().Seams[0];
  QCOMPARE(seams->data(seams->index(0, 0), Qt::ToolTipRole).toString(),
           kit.Window.Timeline->ToolTipAt(mark.HitRect.center().toPoint()));

  kit.Window.JoinButton->setFocus();
  // One Tab from the join button must land on the seam list.
  QTest::keyClick(kit.Window.JoinButton, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), kit.Window.SeamView);

  // A gap, with its missing time.
  TWindowKit gap;
  gap.AddFiles({Q(gap.Stream("a.mpg", 30000, {{0, "00:00:00.00"}, {20000, "00:00:20.00"}})),
                Q(gap.Stream("c.mpg", 30000, {{0, "00:01:00.00"}, {20000, "00:01:20.00"}}))});
  const QStringList row = Row(*gap.Window.SeamView->model(), 0);
  QCOMPARE(row.mid(0, 2), QStringList({"1 → 2", "Lücke"}));
  // The missing time is formatted with the default locale and one decimal place, so the decimal
  // sign follows the locale.
  QCOMPARE(row[3], QString("%1 s fehlen").arg(QLocale().toString(20.0, 'f', 1)));
}

void TFeedbackTest::TheStatusBarShowsTheResultOfAJoin() {
  TWindowKit kit;
  kit.Add(kit.PartA());
  kit.Add(kit.PartB());
  kit.SetTarget(kit.Dir.File("film.mpg"));
  kit.Join();
  QCOMPARE(kit.Window.statusBar()->currentMessage(),
           QString("Verbunden. Größe der erstellten Datei: 185 kB"));
  // Into the same target again: the question, and the answer's result.
  kit.Dialogs.AskAnswers = {false};
  kit.Join();
  QCOMPARE(kit.Dialogs.Questions.size(), 1);
  QCOMPARE(kit.Window.statusBar()->currentMessage(), QString("Nicht verbunden."));
}

void TFeedbackTest::TheStatusBarShowsThePaceDuringACopy() {
  TWindowKit kit;
  const std::string a = kit.PartA();
  kit.Add(a);
  kit.Add(kit.PartB());
  kit.SetTarget(kit.Dir.File("film.mpg"));
  // The spy records every message, so a pace message that the final result later replaces can
  // still be checked.
  QSignalSpy messages(kit.Window.statusBar(), &QStatusBar::messageChanged);
  {
    TReadGate gate(kit, a, 0, "Kopieren");  // the copy's first read
    kit.Window.JoinButton->click();
    QVERIFY(gate.WaitHeld());
    // The copy stays held for 700 ms, long enough for a pace message to be shown.
    QTest::qWait(700);  // long enough for a pace
  }
  kit.WaitIdle();
  QStringList shown;
  for (const QList<QVariant>& message : messages) shown << message.constFirst().toString();
  // Matches "Kopieren: <rate> MB/s – noch m:ss". \S+ accepts either decimal sign.
  const QRegularExpression pace(R"(^Kopieren: \S+ MB/s – noch \d+:\d\d$)");
  QVERIFY2(std::any_of(shown.begin(), shown.end(),
                       [&](const QString& text) { return pace.match(text).hasMatch(); }),
           qPrintable(shown.join('\n')));
  QVERIFY(shown.last().startsWith("Verbunden."));
}

// Each row gives the elapsed times and the bytes done at each sample, out of 100,000,000 bytes.
void TFeedbackTest::ThePaceAndTheTimeLeftOfACopy_data() {
  QTest::addColumn<QList<int>>("millis");
  QTest::addColumn<QList<int>>("done");
  QTest::addColumn<QString>("text");
  const auto mb = [](double value) { return QLocale().toString(value, 'f', 1); };
  QTest::newRow("nothing yet") << QList<int>{0} << QList<int>{0} << QString();
  QTest::newRow("too soon") << QList<int>{0, 300} << QList<int>{0, 1000000} << QString();
  // 2,000,000 bytes in 2,000 ms is 1 MB/s. The remaining 98,000,000 bytes then take 98 s, shown as
  // 1:38.
  QTest::newRow("one MB a second")
      << QList<int>{0, 2000} << QList<int>{0, 2000000} << mb(1.0) + " MB/s – noch 1:38";
  // The first sample comes at 1,000 ms, so 50,000,000 bytes take 2,000 ms: 25 MB/s. The remaining
  // 50,000,000 bytes then take 2 s, shown as 0:02.
  QTest::newRow("from the copy's start")
      << QList<int>{1000, 3000} << QList<int>{0, 50000000} << mb(25.0) + " MB/s – noch 0:02";
}

void TFeedbackTest::ThePaceAndTheTimeLeftOfACopy() {
  QFETCH(QList<int>, millis);
  QFETCH(QList<int>, done);
  QFETCH(QString, text);
  TCopyRate rate;
  for (qsizetype i = 0; i < millis.size(); ++i)
    rate.Add(std::uint64_t(done[i]), 100000000, std::chrono::milliseconds(millis[i]));
  QCOMPARE(rate.Text(), text);
}

void TFeedbackTest::AListStillBeingAddedToLogsNoGap() {
  TWindowKit kit;
  // 0-20 s and 60-80 s leave 20 s out; 15-65 s fills them.
  const QString a = Q(kit.Stream("a.mpg", 30000, {{0, "00:00:00.00"}, {20000, "00:00:20.00"}}, 1));
  const QString c = Q(kit.Stream("c.mpg", 30000, {{0, "00:01:00.00"}, {20000, "00:01:20.00"}}, 3));
  const QString b = Q(kit.Stream("b.mpg", 30000, {{0, "00:00:15.00"}, {20000, "00:01:05.00"}}, 2));
  // With a and c alone, the log must report a missing piece.
  kit.AddFiles({a, c});
  QVERIFY(kit.Log().join('\n').contains("fehlt ein Stück"));
  // Once more with the part between, whose seams are known at once now: the
  // list of the first two is no list the user made.
  kit.Window.RemoveAllClicked();
  const qsizetype mark = kit.Log().size();
  kit.AddFiles({a, c, b});
  QCOMPARE(kit.Rows(), 3);
  // Added together with the part in between, the three files must log no gap at all.
  QVERIFY2(!kit.LogFrom(mark).join('\n').contains("fehlt"),
           qPrintable(kit.LogFrom(mark).join('\n')));
}

void TFeedbackTest::AFileWithoutAStreamIsMarkedWithTheReason() {
  TWindowKit kit;
  const std::string text = "Einkaufsliste: Brot, Milch, Käse.\n";
  std::vector<std::uint8_t> bytes;
  // Two hundred copies of a text line give a file with an .mpg name that holds no stream.
  for (int i = 0; i < 200; ++i) bytes.insert(bytes.end(), text.begin(), text.end());
  const std::string notes = kit.Dir.Write("notizen.mpg", bytes);
  kit.Add(notes);
  QCOMPARE(kit.Rows(), 1);
  const TSourceModel& model = kit.Window.SourceModel();
  const QString reason = Q(SurveyProblemLine(model.Sources()[0]));
  QVERIFY(!reason.isEmpty());
  const QString first = kit.Cell(TSourceModel::FirstTimecodeColumn, 0);
  // The first time code cell must still show something for a file that held no stream.
  QVERIFY2(!first.isEmpty(), "the first time code's cell is not left empty");
  const QString tip =
      model.data(model.index(0, TSourceModel::FileColumn), Qt::ToolTipRole).toString();
  // The file cell's tooltip must contain the survey's reason, and the cell must carry an icon.
  QVERIFY2(tip.contains(reason), qPrintable(tip));
  QVERIFY(!model.data(model.index(0, TSourceModel::FileColumn), Qt::DecorationRole).isNull());

  // A part read well carries no mark.
  kit.Add(kit.PartA());
  // The list may put either file first, so the well-read part is found as the row that does not
  // hold the notes.
  const int row = model.Sources()[0].FileName == notes ? 1 : 0;
  QVERIFY(model.data(model.index(row, TSourceModel::FileColumn), Qt::DecorationRole).isNull());
}

void TFeedbackTest::APartOrderedByItsClockShowsItsPositions() {
  TSourceEntry entry;
  entry.FileName = "/aufnahmen/teil1.ts";
  entry.FirstPts = 900000;
  entry.LastPts = 9000000;
  entry.FirstPos = 564;
  entry.LastPos = 1880000;
  TSourceModel model;
  model.SetSources({entry});
  // PTS counts a 90 kHz clock: 900000 is 10 s and 9000000 is 100 s, shown as 00:01:40.00. Byte
  // positions are shown unchanged.
  QCOMPARE(Row(model, 0).mid(1, 4),
           QStringList({"PTS 00:00:10.00", "564", "PTS 00:01:40.00", "1880000"}));
}

void TFeedbackTest::TheQuitQuestionClosesWhenTheJoinEndsUnderIt() {
  TWindowKit kit;
  Activate(kit.Window);
  const std::string a = kit.PartA();
  kit.Add(a);
  kit.Add(kit.PartB());
  kit.SetTarget(kit.Dir.File("film.mpg"));
  // With held questions, Ask runs its own event loop until the question is withdrawn, and then
  // answers "Nein".
  kit.Dialogs.HoldQuestions = true;
  {
    TReadGate gate(kit, a, 0, "Kopieren");  // the copy's first read
    kit.Window.JoinButton->click();
    QVERIFY(gate.WaitHeld());
    // The join ends while the question is open.
    QTimer::singleShot(100, [&gate] { gate.Release(); });
    // close() is refused because the question was answered "Nein".
    QVERIFY(!kit.Window.close());
  }
  kit.WaitIdle();
  QCOMPARE(kit.Dialogs.Questions.size(), 1);
  QCOMPARE(kit.Dialogs.Questions[0].Text,
           QString("Der Vorgang läuft noch. Abbrechen und beenden?"));
  // The finished join withdrew the open question exactly once.
  QCOMPARE(kit.Dialogs.Withdrawn, 1);
  // Nothing was stopped: the join is whole, and the window stays.
  QVERIFY(kit.Log().contains("Kopieren abgeschlossen."));
  QVERIFY(kit.Window.isVisible());
  QVERIFY(kit.Window.statusBar()->currentMessage().startsWith("Verbunden."));
}

void TFeedbackTest::F1OpensTheManPageInTheWindowsLanguage() {
  TWindowKit kit;
  Activate(kit.Window);
  QTest::keyClick(&kit.Window, Qt::Key_F1);
  QCOMPARE(kit.Dialogs.Helps.size(), 1);
  QCOMPARE(kit.Dialogs.Helps[0].Caption, QString("Hilfe zu Morlint"));
  const QString html = kit.Dialogs.Helps[0].Text;
  for (const char* words :
       {"<h3>BESCHREIBUNG</h3>", "<h3>TASTEN</h3>", "<b>Hinzufügen</b>", "Transportstr"})
    QVERIFY2(html.contains(QString::fromUtf8(words)), words);
  // No roff font escape may be left in the help page.
  QVERIFY(!html.contains("\\f"));
  QCOMPARE(WindowHelpHtml("en").contains("<h3>DESCRIPTION</h3>"), true);
  QCOMPARE(kit.Dialogs.Abouts.size(), 0);
}

// Each row is roff input and the exact HTML expected from it.
void TFeedbackTest::TheManPageBecomesRichText_data() {
  QTest::addColumn<QString>("roff");
  QTest::addColumn<QString>("html");
  // .TH leaves no output, .SH becomes a heading, "\-" becomes "-", and text lines join into one
  // paragraph.
  QTest::newRow("section and text") << ".TH X 1\n.SH NAME\nmorlint \\- joins\nparts"
                                    << "<h3>NAME</h3>\n<p>morlint - joins parts</p>\n";
  // .BR alternates bold and plain words; \fI...\fR marks italic; <, > and & are escaped.
  QTest::newRow("fonts")
      << ".B Alle entfernen\n.BR \\-\\-help \" | \" \\-V\n\\fIFILE\\fR <x> & y"
      << "<p><b>Alle entfernen</b> <b>--help</b> | <b>-V</b> <i>FILE</i> &lt;x&gt; "
         "&amp; y</p>\n";
  // .TP takes the next line as the term and the text after it as the definition. \(lq, \(rq and
  // \[u2026] become the characters “, ” and …, and \& is dropped.
  QTest::newRow("tagged paragraph")
      << ".TP\n.B Esc\nStops it.\n.PP\n\\(lqA\\(rq\\[u2026]\\&"
      << "<dl><dt><b>Esc</b></dt><dd>Stops it.</dd></dl>\n<p>“A”…</p>\n";
}

void TFeedbackTest::TheManPageBecomesRichText() {
  QFETCH(QString, roff);
  QFETCH(QString, html);
  // The comparison is exact, trailing newlines included.
  QCOMPARE(ManPageHtml(roff), html);
}

// Creates the application and runs every private slot in order.
QTEST_MAIN(TFeedbackTest)
#include "Feedback_test.moc"
