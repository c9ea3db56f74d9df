// The window's layout, commands, log lines and button rule.

#include <QCoreApplication>
#include <QFontMetrics>
#include <QTimer>

#include "WindowKit.h"
#include "core/FileSize.h"
#include "core/Host.h"
#include "gui/GaugeWidget.h"

using namespace morlint;

namespace {
QString Q(const std::string& text) { return QString::fromStdString(text); }
const QString Rule = Q(RuleLine);
}  // namespace

class TFormTest : public QObject {
  Q_OBJECT

 private slots:
  void LayoutHasTheControlsWithTheirNamesPlacesAndTexts_data();
  void LayoutHasTheControlsWithTheirNamesPlacesAndTexts();
  void WindowIsCaptionedAndSizedAndTabsInOrder();
  void LogPaneWrapsHasNoScrollBarsIsReadOnlyAndFixedPitch();
  void AddLogsTheSurveyAndFillsTheGrid();
  void CancelledAddLogsNothingAndFocusesTheGrid();
  void TargetTakesTheNameByTheExtensionRule_data();
  void TargetTakesTheNameByTheExtensionRule();
  void CancelledTargetStillLogsTheCurrentTarget();
  void TypingATargetAppliesTheJoinButtonRuleAtOnce();
  void RemoveLogsTheNameAndDropsTheEntry();
  void ButtonsFollowTheirTableThroughAWholeSession();
  void WhileASurveyOrAJoinRunsOnlyTheStopButtonIsOffered();
  void JoinFromTheWindowLogsEveryStepAndFillsTheGauge();
  void MissingSeamStopsTheJoinAndGivesTheButtonsBack();
};

void TFormTest::LayoutHasTheControlsWithTheirNamesPlacesAndTexts_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<QString>("caption");
  QTest::newRow("Bu_SVCDHinzu") << "Bu_SVCDHinzu" << QRect(8, 8, 75, 25) << "Hinzufügen";
  QTest::newRow("Bu_SVCDWeg") << "Bu_SVCDWeg" << QRect(8, 36, 75, 25) << "Löschen";
  QTest::newRow("SG_SVCD") << "SG_SVCD" << QRect(88, 8, 457, 84) << "";
  QTest::newRow("Bevel1") << "Bevel1" << QRect(0, 97, 549, 3) << "";
  QTest::newRow("Bu_MPEG") << "Bu_MPEG" << QRect(8, 104, 75, 25) << "MPEG";
  QTest::newRow("Ed_MPEG") << "Ed_MPEG" << QRect(88, 106, 457, 21) << "";
  QTest::newRow("Bevel2") << "Bevel2" << QRect(0, 135, 549, 3) << "";
  QTest::newRow("Bu_Kopieren") << "Bu_Kopieren" << QRect(8, 144, 75, 25) << "Kopieren";
  QTest::newRow("Ga_Kopieren") << "Ga_Kopieren" << QRect(88, 144, 457, 25) << "";
  QTest::newRow("Me_Log") << "Me_Log" << QRect(0, 176, 545, 153) << "";
}

void TFormTest::LayoutHasTheControlsWithTheirNamesPlacesAndTexts() {
  QFETCH(QString, name);
  QFETCH(QRect, geometry);
  QFETCH(QString, caption);
  TWindowKit kit;
  auto* control = kit.Window.findChild<QWidget*>(name);
  QVERIFY(control);
  QCOMPARE(control->parentWidget(), &kit.Window);
  QCOMPARE(control->geometry(), geometry);
  if (auto* button = qobject_cast<QPushButton*>(control)) QCOMPARE(button->text(), caption);
}

void TFormTest::WindowIsCaptionedAndSizedAndTabsInOrder() {
  TWindowKit kit;
  QCOMPARE(kit.Window.objectName(), QString("Form1"));
  QCOMPARE(kit.Window.windowTitle(), QString("Morlint"));
  QCOMPARE(kit.Window.size(), QSize(549, 338));  // 557 x 365 with the frame
  QCOMPARE(kit.Window.font().family(), QString("MS Sans Serif"));
  QCOMPARE(kit.Window.font().pixelSize(), 11);

  const QList<QWidget*> order = {kit.Window.AddButton,    kit.Window.TargetButton,
                                 kit.Window.TargetEdit,   kit.Window.JoinButton,
                                 kit.Window.RemoveButton, kit.Window.SourceGrid,
                                 kit.Window.LogPane};
  for (qsizetype i = 0; i + 1 < order.size(); ++i) {
    QWidget* next = order[i]->nextInFocusChain();
    while (next->focusPolicy() == Qt::NoFocus || next->parentWidget() != &kit.Window)
      next = next->nextInFocusChain();
    QCOMPARE(next->objectName(), order[i + 1]->objectName());
  }
  QCOMPARE(kit.Window.ProgressGauge->focusPolicy(), Qt::NoFocus);
}

void TFormTest::LogPaneWrapsHasNoScrollBarsIsReadOnlyAndFixedPitch() {
  TWindowKit kit;
  QPlainTextEdit* log = kit.Window.LogPane;
  QCOMPARE(log->toPlainText(), QString());
  QCOMPARE(log->font().family(), QString("New Courier"));
  // Whichever fixed font stands in for it: every glyph equally wide.
  const QFontMetrics metrics(log->font());
  QCOMPARE(metrics.horizontalAdvance(QStringLiteral("iiiii")),
           metrics.horizontalAdvance(QStringLiteral("WWWWW")));
  QCOMPARE(log->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  QCOMPARE(log->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  QCOMPARE(log->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  QVERIFY(log->isReadOnly());
  log->setFocus();
  QTest::keyClicks(log, "getippt");
  QCOMPARE(log->toPlainText(), QString());
}

void TFormTest::AddLogsTheSurveyAndFillsTheGrid() {
  TWindowKit kit;
  const std::string a = kit.PartA();
  kit.Add(a);
  QCOMPARE(kit.Log(), QStringList({"Quelldatei: " + Q(a), Rule, "Hole Timecodes. Bitte warten ...",
                                   "Erster Timecode : 00:00:00.00 bei 8",
                                   "Letzter Timecode: 00:00:20.00 bei 90008", ""}));
  QCOMPARE(kit.Window.SourceGrid->Cell(0, 0), Q(a));
  QCOMPARE(kit.Window.SourceGrid->Cell(1, 0), QString("00:00:00.00"));
  QCOMPARE(kit.Window.SourceGrid->Cell(2, 0), QString("00:00:20.00"));
  QVERIFY(kit.Window.SourceGrid->hasFocus());

  // A later part added first is sorted behind the earlier one.
  TWindowKit sorted;
  const std::string b = sorted.PartB();
  sorted.Add(b);
  sorted.Add(sorted.PartA());
  QCOMPARE(sorted.Window.SourceGrid->Cell(0, 0), Q(sorted.PartA()));
  QCOMPARE(sorted.Window.SourceGrid->Cell(0, 1), Q(b));
}

void TFormTest::CancelledAddLogsNothingAndFocusesTheGrid() {
  TWindowKit kit;
  kit.Window.AddButton->click();
  QCOMPARE(kit.Log(), QStringList());
  QVERIFY(kit.Window.SourceGrid->hasFocus());
  QCOMPARE(kit.Buttons(), QString("1010"));
}

void TFormTest::TargetTakesTheNameByTheExtensionRule_data() {
  QTest::addColumn<QString>("chosen");
  QTest::addColumn<QString>("target");
  QTest::newRow("none") << "/tmp/film"
                        << "/tmp/film.mpg";
  QTest::newRow("other") << "/tmp/film.avi"
                         << "/tmp/film.mpg";
  QTest::newRow("MPEG") << "/tmp/film.MPEG"
                        << "/tmp/film.MPEG";
  QTest::newRow("Mpg") << "/tmp/film.Mpg"
                       << "/tmp/film.Mpg";
  QTest::newRow("dot in folder") << "/tmp/v1.0/film"
                                 << "/tmp/v1.0/film.mpg";
}

void TFormTest::TargetTakesTheNameByTheExtensionRule() {
  QFETCH(QString, chosen);
  QFETCH(QString, target);
  TWindowKit kit;
  kit.SetTarget(chosen.toStdString());
  QCOMPARE(kit.Window.TargetEdit->text(), target);
  QCOMPARE(Q(kit.Window.Session().TargetFile), target);
  QCOMPARE(kit.Log(), QStringList({"Zieldatei: " + target, ""}));
}

void TFormTest::CancelledTargetStillLogsTheCurrentTarget() {
  TWindowKit kit;
  kit.Window.TargetButton->click();
  QCOMPARE(kit.Log(), QStringList({"Zieldatei: ", ""}));
  kit.SetTarget("/tmp/x.mpg");
  kit.Window.TargetButton->click();
  QCOMPARE(kit.LogFrom(2), QStringList({"Zieldatei: /tmp/x.mpg", "", "Zieldatei: /tmp/x.mpg", ""}));
}

void TFormTest::TypingATargetAppliesTheJoinButtonRuleAtOnce() {
  TWindowKit kit;
  kit.Add(kit.PartA());
  kit.Add(kit.PartB());
  QCOMPARE(kit.Buttons(), QString("1010"));
  const qsizetype mark = kit.Log().size();
  QTest::keyClicks(kit.Window.TargetEdit, "/tmp/typed.mpg");
  QCOMPARE(kit.Window.Session().TargetFile, std::string("/tmp/typed.mpg"));
  QCOMPARE(kit.Buttons(), QString("1011"));
  QCOMPARE(kit.Window.JoinButton->toolTip(), QString());
  // Typing passes through folder names; they are in the tooltip, not the log.
  QCOMPARE(kit.LogFrom(mark), QStringList());
  kit.Window.TargetEdit->clear();
  QCOMPARE(kit.Window.Session().TargetFile, std::string());
  QCOMPARE(kit.Buttons(), QString("1010"));
  QCOMPARE(kit.Window.JoinButton->toolTip(), QString("Zuerst mit „MPEG“ eine Zieldatei wählen."));
  QTest::keyClicks(kit.Window.TargetEdit, "/tmp");
  QVERIFY(!kit.Window.JoinButton->isEnabled());
  QVERIFY(kit.Window.JoinButton->toolTip().contains("ist ein Ordner"));
}

void TFormTest::RemoveLogsTheNameAndDropsTheEntry() {
  TWindowKit kit;
  const std::string a = kit.PartA(), b = kit.PartB();
  kit.Add(a);
  kit.Add(b);
  const qsizetype mark = kit.Log().size();
  kit.ClickCell(1, 0);
  QCOMPARE(kit.Window.SelectedIndex(), 0);
  kit.Window.RemoveButton->click();
  QCOMPARE(kit.LogFrom(mark),
           QStringList({Q(a) + " aus der Liste der Quelldateien gelöscht.", ""}));
  QCOMPARE(kit.Window.Session().Sources.size(), std::size_t(1));
  QCOMPARE(kit.Window.SourceGrid->Cell(0, 0), Q(b));
  QCOMPARE(kit.Window.SourceGrid->Cell(0, 1), QString());
  QCOMPARE(kit.Window.SelectedIndex(), -1);
}

void TFormTest::ButtonsFollowTheirTableThroughAWholeSession() {
  TWindowKit kit;
  QCOMPARE(kit.Buttons(), QString("1010"));  // window created
  kit.Add(kit.PartA());
  QCOMPARE(kit.Buttons(), QString("1010"));  // one source: no chain
  kit.SetTarget(kit.Dir.File("out.mpg"));
  QCOMPARE(kit.Buttons(), QString("1010"));
  kit.Add(kit.PartB());
  QCOMPARE(kit.Buttons(), QString("1011"));  // chain and target
  kit.ClickCell(0, 3);                       // an empty row
  QCOMPARE(kit.Window.SelectedIndex(), -1);
  QCOMPARE(kit.Buttons(), QString("1011"));
  kit.ClickCell(2, 1);
  QCOMPARE(kit.Window.SelectedIndex(), 1);
  QCOMPARE(kit.Buttons(), QString("1111"));
  kit.Window.JoinClicked();
  QCOMPARE(kit.Buttons(), QString("1111"));  // a join ends: Löschen follows SelectedIndex
  kit.Window.RemoveButton->click();
  QCOMPARE(kit.Buttons(), QString("1010"));  // Remove ends: no chain left
  kit.Add(kit.PartB());
  QCOMPARE(kit.Buttons(), QString("1011"));
  kit.Dialogs.SaveAnswers.append(std::nullopt);
  kit.Window.TargetEdit->clear();
  kit.Window.TargetButton->click();
  QCOMPARE(kit.Buttons(), QString("1010"));  // Target ends: no name, no join
}

void TFormTest::WhileASurveyOrAJoinRunsOnlyTheStopButtonIsOffered() {
  TWindowKit kit;
  kit.Add(kit.PartA());
  kit.SetTarget(kit.Dir.File("out.mpg"));
  QString duringSurvey, duringJoin, captionDuringSurvey, captionDuringJoin, tipDuringJoin;
  int selectedDuringSurvey = -2;
  QTimer::singleShot(0, &kit.Window, [&] {
    duringSurvey = kit.Buttons();
    captionDuringSurvey = kit.Window.JoinButton->text();
    // Choosing a row while the list is being surveyed selects it but does not offer Remove.
    kit.Window.SourceGrid->MoveCurrent(0, 0);
    selectedDuringSurvey = kit.Window.SelectedIndex();
    duringSurvey += kit.Buttons();
  });
  kit.Add(kit.PartB());
  QCOMPARE(duringSurvey, QString("00010001"));
  QCOMPARE(captionDuringSurvey, QString("Abbrechen"));
  QCOMPARE(selectedDuringSurvey, 0);
  QCOMPARE(kit.Buttons(), QString("1111"));
  QCOMPARE(kit.Window.JoinButton->text(), QString("Kopieren"));

  QTimer::singleShot(0, &kit.Window, [&] {
    duringJoin = kit.Buttons();
    captionDuringJoin = kit.Window.JoinButton->text();
    tipDuringJoin = kit.Window.JoinButton->toolTip();
  });
  kit.Window.JoinButton->click();
  QCOMPARE(duringJoin, QString("0001"));
  QCOMPARE(captionDuringJoin, QString("Abbrechen"));
  QCOMPARE(tipDuringJoin, QString());
  QCOMPARE(kit.Buttons(), QString("1111"));
  QCOMPARE(kit.Window.JoinButton->text(), QString("Kopieren"));
  QVERIFY(kit.Log().contains("Kopieren abgeschlossen."));
}

void TFormTest::JoinFromTheWindowLogsEveryStepAndFillsTheGauge() {
  TWindowKit kit;
  const std::string a = kit.PartA(), b = kit.PartB(), target = kit.Dir.File("film.mpg");
  kit.Add(b);
  kit.Add(a);
  kit.SetTarget(target);
  const qsizetype mark = kit.Log().size();
  kit.Window.JoinButton->click();
  QCOMPARE(kit.LogFrom(mark), QStringList({"Analyse Timecodes",
                                           Rule,
                                           "Datei 1: " + Q(a),
                                           "Erster Timecode : 00:00:00.00 bei 8",
                                           "",
                                           "Datei 2: " + Q(b),
                                           "Suche Timecode 00:00:20.00",
                                           "",
                                           "Gefunden: 00:00:20.00",
                                           "",
                                           "Gefunden bei: 9",
                                           "Überlappung geprüft: 9992 Byte stimmen überein.",
                                           "",
                                           "Kopiert werden:",
                                           Rule,
                                           "Byte: 0 bis 90008",
                                           "Byte: 9 bis 100000",
                                           "",
                                           "Voraussichtliche Größe: 185 kb",
                                           "",
                                           "Kopieren",
                                           Rule,
                                           Q(a) + " - Byte 0 bis 90008",
                                           Q(b) + " - Byte 9 bis 100000",
                                           "Kopieren abgeschlossen.",
                                           "",
                                           "Größe der erstellten Datei: 185 kB"}));
  QCOMPARE(FileSizeBytes(target), std::uint64_t(90009 + 99991));
  QCOMPARE(kit.Window.ProgressGauge->MaxValue(), 184);
  QCOMPARE(kit.Window.ProgressGauge->Progress(), 184);
  QCOMPARE(kit.Dialogs.Reports.size(), 0);
}

void TFormTest::MissingSeamStopsTheJoinAndGivesTheButtonsBack() {
  TWindowKit kit;
  kit.Add(kit.PartA());
  // Its first GOP lies before A's end, but A's last time code is not in it.
  kit.Add(kit.Stream("c.mpg", 50000, {{0, "00:00:15.00"}, {30000, "00:00:25.00"}}));
  kit.SetTarget(kit.Dir.File("out.mpg"));
  QCOMPARE(kit.Buttons(), QString("1011"));
  kit.Window.JoinButton->click();
  QCOMPARE(kit.Log().mid(kit.Log().size() - 1),
           QStringList({"Der Timecode wurde nicht gefunden. Der Vorgang wird abgebrochen."}));
  QVERIFY(!FileExists(kit.Dir.File("out.mpg")));
  QCOMPARE(kit.Buttons(), QString("1011"));
  QCOMPARE(kit.Dialogs.Reports.size(), 0);
}

QTEST_MAIN(TFormTest)
#include "MainWindow_test.moc"
