#include "core/mpeg/TimecodeText.h"
#include "core/io/FileSize.h"

#include <gtest/gtest.h>

#include "core/host/Gauge.h"
#include "support/TempDir.h"

using namespace morlint;

TEST(TimecodeToFrames, CountsTwentyFivePerSecondAndIgnoresPictures) {
  struct TCase {
    const char* Text;
    std::int32_t Frames;
  };
  const TCase cases[] = {
      {"01:02:03.45", 93076},  // 45 div 40 = 1
      {"00:00:00.00", 0},     {"00:15:00.10", 22500},
      {"00:15:00.03", 22500}, {"31:63:63.63", ((31 * 60 + 63) * 60 + 63) * 25 + 1},
  };
  for (const TCase& c : cases) EXPECT_EQ(TimecodeToFrames(c.Text), c.Frames) << c.Text;
}

TEST(TimecodeToFrames, TextsThatAreNoTimeCodeGiveNoCount) {
  for (const char* text : {"Kein", "", "00:0x:00.00", "00:00:00.0y", "00:00"})
    EXPECT_FALSE(TimecodeToFrames(text).has_value()) << text;
}

TEST(Gauge, RefusesAMaximumBelowTheMinimumAndKeepsItsValue) {
  TGauge gauge;
  try {
    gauge.SetMaxValue(-1);
    ADD_FAILURE();
  } catch (const TRangeError& e) {
    EXPECT_STREQ(e.what(), "Wert muss zwischen 1 und 2147483647 liegen");
  }
  EXPECT_EQ(gauge.MaxValue(), 100);
}

TEST(Gauge, KeepsProgressBetweenMinimumAndMaximum) {
  TGauge gauge;
  gauge.SetMaxValue(10);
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
  EXPECT_EQ(FileSizeKB(name), 1u);
  EXPECT_EQ(FileSizeBytes(dir.File("missing")), 0u);
  EXPECT_EQ(FileSizeBytes(dir.Path()), 0u);
  EXPECT_TRUE(FileExists(dir.Path()));
  EXPECT_FALSE(FileExists(dir.File("missing")));
}
