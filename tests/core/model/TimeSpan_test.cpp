#include "core/model/TimeSpan.h"

#include <gtest/gtest.h>

namespace morlint {
namespace {

TEST(TimeSpan, TimecodesAreSecondsOnTheFilmsAxis) {
  const struct {
    TTimecode Timecode;
    double Seconds;
  } cases[] = {
      {{0, 0, 0, 0}, 0.0},
      {{0, 0, 20, 0}, 20.0},
      {{1, 2, 3, 5}, 3723.2},
      {{10, 0, 0, 24}, 36000.96},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(TimecodeSeconds(c.Timecode), c.Seconds) << FormatTimecode(c.Timecode);
}

TEST(TimeSpan, APartWithoutBothTimecodesHasNoSpan) {
  TSourceEntry entry;
  entry.FirstTimecode = TTimecode{0, 0, 10, 0};
  entry.LastTimecode = TTimecode{0, 1, 0, 0};
  const std::optional<TTimeSpan> span = PartTimeSpan(entry);
  ASSERT_TRUE(span);
  EXPECT_DOUBLE_EQ(span->First, 10.0);
  EXPECT_DOUBLE_EQ(span->Last, 60.0);
  entry.LastTimecode.reset();
  EXPECT_FALSE(PartTimeSpan(entry));
}

}  // namespace
}  // namespace morlint
