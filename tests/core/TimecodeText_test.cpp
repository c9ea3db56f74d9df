/*
 * Checks how time-code text becomes a frame count, and the German messages of the EConvertError,
 * EInOutError and ERangeError exceptions. Also checks the clamping of the gauge and the file-size
 * helpers. Each test runs a table of inputs, or a short sequence of calls, and compares the
 * results or the exact message text.
 */
#include "core/TimecodeText.h"
#include "core/FileSize.h"

#include <gtest/gtest.h>

#include "core/Errors.h"
#include "core/Gauge.h"
#include "support/TempDir.h"

using namespace morlint;

TEST(TimecodeToFrames, CountsTwentyFivePerSecondAndIgnoresPictures) {
  struct TCase {
    const char* Text;
    std::int32_t Frames;
  };
  // Frames are ((hours*60+minutes)*60+seconds)*25 plus the last field div 40. For example,
  // 01:02:03.45 gives 3723*25 = 93075, plus 1, for 93076, while .10 and .03 both add 0. Fields are
  // not range-checked, so 31:63:63.63 is accepted.
  const TCase cases[] = {
      {"01:02:03.45", 93076},  // 45 div 40 = 1
      {"00:00:00.00", 0},     {"00:15:00.10", 22500},
      {"00:15:00.03", 22500}, {"31:63:63.63", ((31 * 60 + 63) * 60 + 63) * 25 + 1},
  };
  for (const TCase& c : cases) EXPECT_EQ(TimecodeToFrames(c.Text), c.Frames) << c.Text;
}

TEST(TimecodeToFrames, TextsThatAreNoNumberRaiseWithTheFailedPiece) {
  struct TCase {
    const char* Text;
    const char* Message;
  };
  // The message quotes the two-character field that failed: the first two characters of Kein, the
  // empty text, or the minutes field 0x.
  const TCase cases[] = {
      {"Kein", "'Ke' ist kein gültiger Integerwert"},
      {"", "'' ist kein gültiger Integerwert"},
      {"00:0x:00.00", "'0x' ist kein gültiger Integerwert"},
  };
  for (const TCase& c : cases) {
    try {
      TimecodeToFrames(c.Text);
      ADD_FAILURE() << c.Text;
    } catch (const EConvertError& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
}

TEST(InOutError, CarriesTheCodeAndItsGermanMessage) {
  struct TCase {
    int Code;
    const char* Message;
  };
  const TCase cases[] = {
      {2, "Datei nicht gefunden"},
      {3, "Ungültiger Dateiname"},
      {4, "Zu viele geöffnete Dateien"},
      {5, "Dateizugriff verweigert"},
      {100, "Versuch hinter dem Dateiende zu lesen"},
      {101, "Zu wenig Speicherplatz"},
      {106, "Ungültige numerische Eingabe"},
      {32, "E/A-Fehler 32"},
  };
  // A code without a message of its own, such as 32, falls back to the generic text with its
  // number.
  for (const TCase& c : cases) {
    const EInOutError e(c.Code);
    EXPECT_EQ(e.ErrorCode(), c.Code);
    EXPECT_STREQ(e.what(), c.Message);
  }
}

TEST(Gauge, RefusesAMaximumBelowTheMinimumAndKeepsItsValue) {
  TGauge gauge;
  try {
    gauge.SetMaxValue(-1);
    ADD_FAILURE();
  } catch (const ERangeError& e) {
    EXPECT_STREQ(e.what(), "Wert muss zwischen 1 und 2147483647 liegen");
  }
  // The default maximum of 100 survives the refused call.
  EXPECT_EQ(gauge.MaxValue(), 100);
}

TEST(Gauge, KeepsProgressBetweenMinimumAndMaximum) {
  TGauge gauge;
  gauge.SetMaxValue(10);
  // 4 of 10 is 40 percent. Progress past the maximum is clamped to it, and lowering the maximum
  // pulls the progress down with it.
  gauge.AddProgress(4);
  EXPECT_EQ(gauge.PercentDone(), 40);
  gauge.AddProgress(40);
  EXPECT_EQ(gauge.Progress(), 10);
  gauge.SetMaxValue(5);
  EXPECT_EQ(gauge.Progress(), 5);
}

TEST(FileSize, ReportsBytesAndWholeKilobytesOfRegularFilesOnly) {
  TTempDir dir;
  const std::string name = dir.Write("f", std::vector<std::uint8_t>(2047, 0));
  EXPECT_EQ(FileSizeBytes(name), 2047u);
  // 2047 bytes gives 1, so kilobytes are whole ones rounded down, 2047 / 1024.
  EXPECT_EQ(FileSizeKB(name), 1u);
  EXPECT_EQ(FileSizeBytes(dir.File("missing")), 0u);
  // A directory reports size 0, yet FileExists still counts it as existing.
  EXPECT_EQ(FileSizeBytes(dir.Path()), 0u);
  EXPECT_TRUE(FileExists(dir.Path()));
  EXPECT_FALSE(FileExists(dir.File("missing")));
}
