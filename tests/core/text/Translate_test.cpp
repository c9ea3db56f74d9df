// The texts follow the locale as gettext reads it: German in a German locale
// and in C, English in an English one.

#include "core/text/Translate.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>

#include "core/commands/Commands.h"
#include "core/text/ErrorText.h"
#include "core/text/ReasonText.h"
#include "support/Language.h"
#include "support/TestHost.h"

using namespace morlint;

namespace {

struct TLanguageCase {
  TEnvironment Environment;
  bool English;
};

const TLanguageCase LanguageCases[] = {
    {{{"LC_ALL", "C"}}, false},
    {{{"LC_ALL", "C"}, {"LANGUAGE", "en"}}, false},  // C and POSIX ignore LANGUAGE
    {{{"LC_ALL", "POSIX"}}, false},
    {{{"LANG", "de_DE.UTF-8"}}, false},
    {{{"LANG", "en_US.UTF-8"}}, true},
    {{{"LC_ALL", "en_US.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, true},
    {{{"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, true},
    {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "en:de"}}, true},
    {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "de"}}, false},  // no catalog: the German source
};

std::string Shown(const TEnvironment& environment) {
  std::string shown;
  for (const auto& [name, value] : environment) shown += name + "=" + value + " ";
  return shown;
}

class Translate : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* locale : {"en_US.UTF-8", "de_DE.UTF-8"})
      ASSERT_NE(std::setlocale(LC_MESSAGES, locale), nullptr)
          << locale << " is missing: scripts/install-deps.sh generates it";
  }
  void TearDown() override { UseGermanOfTheTests(); }
};

}  // namespace

TEST_F(Translate, RepresentativeLinesInBothLanguages) {
  struct TLine {
    std::string German, English;
  };
  for (const TLanguageCase& c : LanguageCases) {
    SpeakAs(c.Environment, "morlint-cli");
    TSession session;
    TRecordingHost host;
    AddSourceFile(session, "/nirgends/teil1.mpg", host);
    ASSERT_EQ(host.Lines.size(), 7u);
    const TLine lines[] = {
        // the core's log
        {"Quelldatei: /nirgends/teil1.mpg", "Source file: /nirgends/teil1.mpg"},
        {"Hole Timecodes. Bitte warten ...", "Reading time codes. Please wait ..."},
        {"Erster Timecode : Kein bei 0", "First time code: None at 0"},
        {"Letzter Timecode: Kein bei 0", "Last time code : None at 0"},
        {"Die Datei existiert nicht.", "The file does not exist."},
        // a reason, one whose values change places, an error with its offset
        {"Die Datei a.mpg hat sich seit dem Hinzufügen geändert.",
         "The file a.mpg has changed since it was added."},
        {"Zwischen Teil 2 und Teil 3 fehlt ein Stück.",
         "A piece is missing between part 2 and part 3."},
        {"b.mpg: Ein-/Ausgabefehler des Datenträgers (bei Byte 7)",
         "b.mpg: Input/output error of the storage device (at byte 7)"},
        {"de", "en"},
    };
    const std::string shown[] = {
        host.Lines[0],
        host.Lines[2],
        host.Lines[3],
        host.Lines[4],
        host.Lines[5],
        PartChangedText("a.mpg"),
        GapBlockerText(1),
        ErrorText(TError(std::error_code(EIO, std::system_category()), "b.mpg", 7)),
        CatalogLanguage()};
    for (std::size_t i = 0; i < std::size(lines); ++i)
      EXPECT_EQ(shown[i], c.English ? lines[i].English : lines[i].German) << Shown(c.Environment);
  }
}

TEST_F(Translate, ACountOfOneIsWordedAsTheLanguageCountsIt) {
  const auto passedOver = [](unsigned long count) {
    return Sentence(
        TrPlural("… %s weitere Timecodes übergangen.", "… %s weitere Timecodes übergangen.", count),
        std::to_string(count));
  };
  EXPECT_EQ(passedOver(1), "… 1 weitere Timecodes übergangen.");
  SpeakAs({{"LANG", "en_US.UTF-8"}}, "morlint-cli");
  EXPECT_EQ(passedOver(1), "… 1 more time code passed over.");
  EXPECT_EQ(passedOver(3), "… 3 more time codes passed over.");
}
