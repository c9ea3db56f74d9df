// The platform layer: the texts of the error report, the gauge and when a
// desktop notification is sent.

#include <QImage>
#include <QTest>
#include <QTimer>
#include <chrono>

#include "gui/AppTitle.h"
#include "gui/GaugeWidget.h"
#include "gui/Notification.h"

using namespace morlint;

class TPlatformTest : public QObject {
  Q_OBJECT

 private slots:
  void TitleComesFromTheProgramFileName_data();
  void TitleComesFromTheProgramFileName();
  void ReportTextGetsADotAfterCharactersThatSortAfterIt_data();
  void ReportTextGetsADotAfterCharactersThatSortAfterIt();
  void GaugeShowsABlueBarOnWhiteWithThePercentageInTheMiddle();
  void GaugeKeepsItsProgressWithinTheTotal();
  void ALongJoinIsToldOnlyWhenTheWindowIsNotActive();
};

void TPlatformTest::TitleComesFromTheProgramFileName_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("title");
  QTest::newRow("installed") << "/usr/bin/morlint"
                             << "Morlint";
  QTest::newRow("bare") << "morlint"
                        << "Morlint";
  QTest::newRow("Windows file") << "/mnt/c/Programme/MORLINT.EXE"
                                << "Morlint";
  QTest::newRow("first dot") << "/opt/v1.2/morlint.bin.old"
                             << "Morlint";
  QTest::newRow("mixed case") << "/x/mOrLiNt"
                              << "Morlint";
  QTest::newRow("test program") << "/b/morlint_gui_tests"
                                << "Morlint_gui_tests";
  QTest::newRow("umlaut") << "/b/ÄRGER"
                          << "Ärger";
}

void TPlatformTest::TitleComesFromTheProgramFileName() {
  QFETCH(QString, path);
  QFETCH(QString, title);
  QCOMPARE(ApplicationTitle(path), title);
}

void TPlatformTest::ReportTextGetsADotAfterCharactersThatSortAfterIt_data() {
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("text");
  QTest::newRow("letter") << "Datei nicht gefunden"
                          << "Datei nicht gefunden.";
  QTest::newRow("digit") << "Systemfehler E2BIG"
                         << "Systemfehler E2BIG.";
  QTest::newRow("umlaut") << "Zu wenig Speicherplatz für"
                          << "Zu wenig Speicherplatz für.";
  QTest::newRow("slash") << "a/"
                         << "a/.";
  QTest::newRow("dot") << "Schon mit Punkt."
                       << "Schon mit Punkt.";
  QTest::newRow("quote") << "'Ke'"
                         << "'Ke'";
  QTest::newRow("hyphen") << "E/A-"
                          << "E/A-";
  QTest::newRow("blank") << "Wert "
                         << "Wert ";
  QTest::newRow("empty") << ""
                         << "";
}

void TPlatformTest::ReportTextGetsADotAfterCharactersThatSortAfterIt() {
  QFETCH(QString, message);
  QFETCH(QString, text);
  QCOMPARE(ErrorReportText(message), text);
}

void TPlatformTest::GaugeShowsABlueBarOnWhiteWithThePercentageInTheMiddle() {
  TGaugeWidget gauge;
  gauge.resize(457, 25);
  gauge.SetForeColor(Qt::blue);
  gauge.SetProgress(250, 1000);
  QCOMPARE(gauge.BarWidth(), 455 / 4);
  const QImage image = gauge.grab().toImage();

  QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));
  QCOMPARE(image.pixelColor(456, 24), QColor(Qt::black));
  QCOMPARE(image.pixelColor(1, 1), QColor(0, 0, 255));
  QCOMPARE(image.pixelColor(gauge.BarWidth(), 12), QColor(0, 0, 255));
  QCOMPARE(image.pixelColor(gauge.BarWidth() + 1, 12), QColor(Qt::white));
  QCOMPARE(image.pixelColor(455, 23), QColor(Qt::white));

  // "25%" in the middle, in the bar's colour on the white ground.
  int ink = 0;
  for (int y = 1; y < 24; ++y)
    for (int x = 200; x < 257; ++x)
      if (image.pixelColor(x, y) != QColor(Qt::white)) ++ink;
  QVERIFY(ink > 10);
  for (int y = 1; y < 24; ++y)
    for (int x = 1; x <= gauge.BarWidth(); ++x) QCOMPARE(image.pixelColor(x, y), QColor(0, 0, 255));

  // Full: the text turns white on the bar.
  gauge.SetProgress(1000, 1000);
  const QImage full = gauge.grab().toImage();
  QCOMPARE(full.pixelColor(455, 23), QColor(0, 0, 255));
  int white = 0;
  for (int y = 1; y < 24; ++y)
    for (int x = 200; x < 257; ++x)
      if (full.pixelColor(x, y) != QColor(0, 0, 255)) ++white;
  QVERIFY(white > 10);
}

void TPlatformTest::GaugeKeepsItsProgressWithinTheTotal() {
  TGaugeWidget gauge;
  gauge.resize(102, 25);
  QCOMPARE(gauge.PercentDone(), 0);
  gauge.SetProgress(1500, 1000);  // a last part that grew while it was copied
  QCOMPARE(gauge.Done(), std::uint64_t(1000));
  QCOMPARE(gauge.PercentDone(), 100);
  QCOMPARE(gauge.BarWidth(), 100);
  gauge.SetProgress(999, 1000);  // whole percent, never rounded up
  QCOMPARE(gauge.PercentDone(), 99);
  gauge.SetProgress(5, 0);  // a total not known
  QCOMPARE(gauge.PercentDone(), 0);
  QCOMPARE(gauge.BarWidth(), 0);
  gauge.Fill();
  QCOMPARE(gauge.PercentDone(), 100);
}

void TPlatformTest::ALongJoinIsToldOnlyWhenTheWindowIsNotActive() {
  using namespace std::chrono_literals;
  QVERIFY(ShouldNotify(11s, false));
  QVERIFY(!ShouldNotify(11s, true));
  QVERIFY(!ShouldNotify(10s, false));
  QVERIFY(!ShouldNotify(2s, false));
  // Without a session bus it is left out, quietly.
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  qputenv("XDG_RUNTIME_DIR", "/nonexistent");
  QVERIFY(!NotifyDesktop("Morlint", "Kopieren abgeschlossen."));
}

QTEST_MAIN(TPlatformTest)
#include "Platform_test.moc"
