// File names that are no UTF-8 keep their bytes from the command line, the
// dialogs and drops to the core, and are shown with those bytes escaped; files
// after "--" are files even when they look like Qt's options.

#include <QTest>

#include "WindowKit.h"
#include "gui/CommandLine.h"
#include "gui/FileNames.h"

using namespace morlint;

// Each private slot is one Qt Test case, and QTEST_MAIN at the end of the file runs them in the
// order they are declared.
class TFileNamesTest : public QObject {
  Q_OBJECT

 private slots:
  void BytesThatAreNoUtf8SurviveTheWindowsText();
  void ANameFromADialogGetsItsBytesBack();
  void APartWithSuchANameIsSurveyedAndShownEscaped();
  void FilesAfterDashesAreFiles();
};

void TFileNamesTest::BytesThatAreNoUtf8SurviveTheWindowsText() {
  // Each case must come back unchanged after a trip to window text and back, so no byte of a file
  // name is lost while the window holds it as a QString. The cases mix plain ASCII, valid UTF-8
  // and byte runs that are not UTF-8.
  const std::string cases[] = {"/tmp/plain.mpg",
                               "/tmp/Überlänge.mpg",
                               "/tmp/a\xff\xfe"
                               "b.mpg",
                               "/tmp/\xc3",
                               "/tmp/\xed\xa0\x80",
                               "/tmp/\xf0\x9f\x8e\xac.mpg"};
  for (const std::string& bytes : cases) {
    QCOMPARE(FileNameBytes(FileNameText(bytes)), bytes);
    // The shown form may escape bytes, but for none of the cases may it fall back to the
    // replacement character.
    QVERIFY(!ShownText(bytes).contains(QChar::ReplacementCharacter));
  }
  // A byte that is not UTF-8 shows as a backslash, an x and two lowercase hex digits, so "/tmp/a",
  // that byte and "b.mpg" become the visible text /tmp/a\xffb.mpg. Valid UTF-8, such as the
  // umlauts in the next check, passes through as it is.
  QCOMPARE(ShownText("/tmp/a\xff"
                     "b.mpg"),
           QString("/tmp/a\\xffb.mpg"));
  QCOMPARE(ShownText("/tmp/Überlänge.mpg"), QString("/tmp/Überlänge.mpg"));
}

void TFileNamesTest::ANameFromADialogGetsItsBytesBack() {
  TTempDir dir;
  // dir.File joins the raw bytes onto the temporary folder, and WriteAll makes a real file on disk
  // under exactly these bytes.
  const std::string raw = dir.File("film\xff.mpg");
  WriteAll(raw, {1, 2, 3});
  // What Qt's dialog hands back for it.
  const QString fromQt =
      QString::fromStdString(dir.Path()) + "/film" + QChar::ReplacementCharacter + ".mpg";
  // RecoveredPath must turn the lossy dialog text back into the raw bytes of the file. The second
  // check shows that a name that was valid all along comes back as it was.
  QCOMPARE(RecoveredPath(fromQt), raw);
  QCOMPARE(RecoveredPath(QString::fromStdString(dir.File("other.mpg"))), dir.File("other.mpg"));
}

void TFileNamesTest::APartWithSuchANameIsSurveyedAndShownEscaped() {
  TWindowKit kit;
  const std::string raw = kit.Dir.File("teil\xe4.mpg");  // Latin-1 "ä"
  // The file gets the content of part A, so the survey finds real time codes under the odd name.
  WriteAll(raw, ReadAll(kit.PartA()));
  // AddFiles takes window text, so the raw name goes in through FileNameText, in the same form a
  // dialog answer would have.
  kit.AddFiles({FileNameText(raw)});
  QCOMPARE(kit.Window.Session().Sources.size(), std::size_t(1));
  // The session stores the raw bytes, not the text form.
  QCOMPARE(kit.Window.Session().Sources[0].FileName, raw);
  // Column 1 holds the first time code, which the survey can only have read by opening the file
  // under its raw name.
  QCOMPARE(kit.Cell(1, 0), QString("00:00:00.00"));
  // Both the list and the log show the escaped form, here \xe4 for the single byte.
  QCOMPARE(kit.PathAt(0), QString::fromStdString(kit.Dir.Path()) + "/teil\\xe4.mpg");
  QVERIFY(kit.Log().contains("Quelldatei: " + QString::fromStdString(kit.Dir.Path()) +
                             "/teil\\xe4.mpg"));
}

void TFileNamesTest::FilesAfterDashesAreFiles() {
  // Worked example: the four words before the first "--" go to Qt (the program name, "-platform
  // offscreen" and "/a.mpg"), so QtArgc is 4. Everything after that first "--", even a second
  // "--", is kept as a file in AfterDashes.
  std::string words[] = {"morlint", "-platform",    "offscreen", "/a.mpg",
                         "--",      "-reverse.mpg", "-platform", "--"};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  // argv follows the C convention of a null entry after the last word.
  argv.push_back(nullptr);
  const TWindowArguments arguments = SplitArguments(8, argv.data());
  QCOMPARE(arguments.QtArgc, 4);
  QCOMPARE(arguments.AfterDashes, (std::vector<std::string>{"-reverse.mpg", "-platform", "--"}));
  // As Qt leaves argv once it has taken "-platform offscreen".
  std::string left[] = {"morlint", "/a.mpg"};
  // This is the shorter argv left once Qt has taken the options it knows, and CommandLineFiles
  // gets it with a count of 2.
  char* rest[] = {left[0].data(), left[1].data(), nullptr};
  const std::string here = std::filesystem::current_path().string();
  // The program name is dropped and the absolute "/a.mpg" stays as it is. Each word after the
  // dashes counts as a relative file name and is prefixed with the current folder, even
  // "-platform" and "--".
  QCOMPARE(CommandLineFiles(2, rest, arguments),
           (std::vector<std::string>{"/a.mpg", here + "/-reverse.mpg", here + "/-platform",
                                     here + "/--"}));
}

QTEST_MAIN(TFileNamesTest)
#include "FileNames_test.moc"
