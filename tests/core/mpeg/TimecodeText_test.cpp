#include "core/mpeg/TimecodeText.h"
#include "core/io/FileSize.h"

#include <gtest/gtest.h>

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
