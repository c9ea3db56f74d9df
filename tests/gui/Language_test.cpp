// The window speaks the language of the locale: its own words, the core's
// log, the list and the help; German in a German locale and in C, English in
// an English one.

#include <QApplication>
#include <QMenuBar>

#include "WindowKit.h"
#include "gui/Translations.h"
#include "support/Language.h"

using namespace morlint;

// Each data row sets one locale variable, and LANGUAGE when given, then builds a window and checks
// six texts that come from different places.
class TLanguageTest : public QObject {
  Q_OBJECT

 private slots:
  void WindowFollowsTheLocale_data();
  void WindowFollowsTheLocale();
  // cleanup runs after each data row, so the next row and later tests start from the German the
  // tests expect.
  void cleanup() { UseGermanOfTheTests(); }
};

void TLanguageTest::WindowFollowsTheLocale_data() {
  QTest::addColumn<QString>("variable");
  QTest::addColumn<QString>("locale");
  QTest::addColumn<QString>("language");
  QTest::addColumn<QStringList>("shown");
  // In order: the Add button, the first menu title, the header of the first column, the
  // first-timecode cell of a missing file, the log prefix of a source, and a heading in the help.
  const QStringList german = {
      QStringLiteral("Hin&zufügen"),  QStringLiteral("&Datei"),
      QStringLiteral("Datei"),        QStringLiteral("Kein"),
      QStringLiteral("Quelldatei: "), QStringLiteral("<h3>BESCHREIBUNG</h3>")};
  const QStringList english = {
      QStringLiteral("&Add"),          QStringLiteral("&File"),
      QStringLiteral("File"),          QStringLiteral("None"),
      QStringLiteral("Source file: "), QStringLiteral("<h3>DESCRIPTION</h3>")};
  // Across the rows, LANGUAGE=en turns a de_DE window English but leaves a C window German.
  QTest::newRow("C") << "LC_ALL"
                     << "C" << QString() << german;
  QTest::newRow("C, LANGUAGE=en") << "LC_ALL"
                                  << "C"
                                  << "en" << german;
  QTest::newRow("LANG=de_DE") << "LANG"
                              << "de_DE.UTF-8" << QString() << german;
  QTest::newRow("LANG=en_US") << "LANG"
                              << "en_US.UTF-8" << QString() << english;
  QTest::newRow("LC_MESSAGES=en_US") << "LC_MESSAGES"
                                     << "en_US.UTF-8" << QString() << english;
  QTest::newRow("LANG=de_DE, LANGUAGE=en") << "LANG"
                                           << "de_DE.UTF-8"
                                           << "en" << english;
}

void TLanguageTest::WindowFollowsTheLocale() {
  QFETCH(QString, variable);
  QFETCH(QString, locale);
  QFETCH(QString, language);
  QFETCH(QStringList, shown);
  TEnvironment environment = {{variable.toStdString(), locale.toStdString()}};
  if (!language.isEmpty()) environment.push_back({"LANGUAGE", language.toStdString()});
  // The language is set before the translations are installed, so InstallTranslations loads those
  // of the chosen language.
  SpeakAs(environment, "morlint");
  InstallTranslations(*qApp);

  TWindowKit kit;
  QCOMPARE(kit.Window.AddButton->text(), shown[0]);
  QCOMPARE(kit.Window.menuBar()->actions().constFirst()->text(), shown[1]);
  QCOMPARE(kit.Window.SourceModel().headerData(0, Qt::Horizontal).toString(), shown[2]);
  // The file is never written, so its cell shows the word for none.
  const std::string missing = kit.Dir.File("teil1.mpg");
  kit.Add(missing);
  QCOMPARE(kit.Cell(1, 0), shown[3]);
  // The log still names the missing source, after the translated prefix.
  QVERIFY(kit.Log().contains(shown[4] + QString::fromStdString(missing)));
  // The help is the man page of the window's language.
  kit.Window.HelpAction->trigger();
  QCOMPARE(kit.Dialogs.Helps.size(), 1);
  QVERIFY(kit.Dialogs.Helps[0].Text.contains(shown[5]));
}

QTEST_MAIN(TLanguageTest)
#include "Language_test.moc"
