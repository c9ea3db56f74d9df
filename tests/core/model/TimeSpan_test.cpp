#include "core/model/TimeSpan.h"

#include <gtest/gtest.h>

namespace morlint {
namespace {

TEST(TimeSpan, TimecodesAreSecondsOnTheFilmsAxis) {
  const struct {
    const char* Text;
    std::optional<double> Seconds;
  } cases[] = {
      {"00:00:00.00", 0.0},      {"00:00:20.00", 20.0},  {"01:02:03.05", 3723.2},
      {"10:00:00.24", 36000.96}, {"Kein", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const std::optional<double> seconds = TimecodeSeconds(c.Text);
    ASSERT_EQ(seconds.has_value(), c.Seconds.has_value());
    if (seconds) {
      EXPECT_DOUBLE_EQ(*seconds, *c.Seconds);
    }
  }
}

TEST(TimeSpan, APartWithoutBothTimecodesHasNoSpan) {
  TSourceEntry entry{"a.mpg", "00:00:10.00", 8, "00:01:00.00", 900, {}, {}};
  const std::optional<TTimeSpan> span = PartTimeSpan(entry);
  ASSERT_TRUE(span);
  EXPECT_DOUBLE_EQ(span->First, 10.0);
  EXPECT_DOUBLE_EQ(span->Last, 60.0);
  entry.LastTimecode = NoTimecode;
  EXPECT_FALSE(PartTimeSpan(entry));
}

}  // namespace
}  // namespace morlint
