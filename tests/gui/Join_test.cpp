// A whole join from the window on real parts made by ffmpeg: the target is the
// film the parts were cut from, byte for byte.

#include "RealParts.h"
#include "WindowKit.h"
#include "gui/GaugeWidget.h"
#include "support/MediaMaker.h"

using namespace morlint;

// There is one data row per video format. Each row builds a film, cuts it into overlapping parts,
// joins them in the window and compares the result with the film.
class TJoinTest : public QObject {
  Q_OBJECT

 private slots:
  void JoiningCutPartsGivesTheFilmBack_data();
  void JoiningCutPartsGivesTheFilmBack();
};

void TJoinTest::JoiningCutPartsGivesTheFilmBack_data() {
  QTest::addColumn<QString>("target");
  QTest::addColumn<int>("seconds");
  QTest::addColumn<QString>("timecode");
  QTest::addColumn<int>("parts");
  // A row with an empty timecode checks no start time.
  QTest::newRow("PAL SVCD in three parts") << "pal-svcd" << 12 << "" << 3;
  QTest::newRow("NTSC SVCD at ten o'clock in two parts") << "ntsc-svcd" << 8 << "10:00:00;00" << 2;
}

void TJoinTest::JoiningCutPartsGivesTheFilmBack() {
  QFETCH(QString, target);
  QFETCH(int, seconds);
  QFETCH(QString, timecode);
  QFETCH(int, parts);
  // The name joins the format and the part count, so each row gets a stream of its own.
  const std::string film =
      MakeRealStream({"gui-join-" + target.toStdString() + "-" + std::to_string(parts),
                      target.toStdString(), seconds, timecode.toStdString()});
  TWindowKit kit;
  std::vector<std::string> cut = CutOverlappingParts(film, kit.Dir.Path(), parts);
  std::swap(cut.front(), cut.back());  // the window puts them in order
  for (const std::string& part : cut) kit.Add(part);
  kit.SetTarget(kit.Dir.File("film"));
  // The parts and the target are in place, so the join is offered.
  QCOMPARE(kit.Buttons(), QString("1011"));
  // Although teil1.mpg was added last, the sorted list shows it first.
  QCOMPARE(kit.PathAt(0), QString::fromStdString(kit.Dir.File("teil1.mpg")));
  // Only the first six characters, the hours and minutes with their separators, are compared.
  if (!timecode.isEmpty()) QVERIFY(kit.Cell(1, 0).startsWith(timecode.left(6)));

  kit.Join();
  QCOMPARE(kit.Dialogs.Reports.size(), 0);
  const QStringList log = kit.Log();
  QVERIFY(log.contains("Kopieren abgeschlossen."));
  QVERIFY(log.last().startsWith("Größe der erstellten Datei: "));
  // The SHA-256 of the target must equal that of the film, which proves the join byte for byte.
  QCOMPARE(Sha256Of(kit.Dir.File("film.mpg")), Sha256Of(film));
  QCOMPARE(kit.Window.ProgressGauge->PercentDone(), 100);
  QCOMPARE(kit.Buttons(), QString("1011"));
}

QTEST_MAIN(TJoinTest)
#include "Join_test.moc"
