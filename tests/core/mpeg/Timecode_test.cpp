#include "core/mpeg/Timecode.h"
#include "core/io/FileSize.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

using namespace morlint;

TEST(Timecode, OrdersByHoursMinutesSecondsAndPicturesAndShowsTwoDigitsEach) {
  const TTimecode early{1, 2, 3, 45}, later{1, 2, 4, 0}, dropFrame{1, 2, 3, 45, true};
  EXPECT_LT(TimecodeOrder(early), TimecodeOrder(later));
  EXPECT_LT(TimecodeOrder({0, 59, 59, 63}), TimecodeOrder({1, 0, 0, 0}));
  EXPECT_TRUE(SamePicture(early, dropFrame));  // the flag aside, as the text shows them
  EXPECT_FALSE(SamePicture(early, later));
  EXPECT_EQ(FormatTimecode(early), "01:02:03.45");
  EXPECT_EQ(FormatTimecode({31, 63, 63, 63}), "31:63:63.63");
  EXPECT_EQ(FormatClock(90000ull * 3723 + 900 * 42), "PTS 01:02:03.42");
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
