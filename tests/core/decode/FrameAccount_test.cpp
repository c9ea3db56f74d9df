// The presentation times of decoded frames run on, frame by frame.

#include "core/decode/FrameAccount.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/mpeg/Mpeg.h"

namespace morlint {
namespace {

constexpr double Frame = 3600;  // 25 pictures a second

struct TCase {
  std::string Name;
  std::vector<std::optional<std::uint64_t>> Times;  // one frame of 3600 ticks each
  std::uint64_t Missing, Doubled;
  double MissingSeconds;
};

TEST(FrameAccount, CountsWhatIsMissingOrDoubled) {
  const std::uint64_t nearWrap = PtsWrap - 2 * 3600;
  const std::vector<TCase> cases = {
      {"running on", {0, 3600, 7200, 10800}, 0, 0, 0},
      {"times on some frames only", {0, std::nullopt, 7200, std::nullopt, 14400}, 0, 0, 0},
      {"across the 33-bit wrap", {nearWrap, nearWrap + 3600, 0, 3600}, 0, 0, 0},
      {"one frame missing", {0, 3600, 10800, 14400}, 1, 0, 0.04},
      {"five missing after the wrap", {nearWrap, nearWrap + 3600, 5 * 3600, 6 * 3600}, 5, 0, 0.2},
      {"one doubled", {0, 3600, 7200, 7200, 10800}, 0, 1, 0},
      {"untimed frames too many", {0, 3600, std::nullopt, std::nullopt, 10800}, 0, 1, 0},
      {"rounding of the clock", {0, 3601, 7199, 10800}, 0, 0, 0},
      // A parser that picks a stream up mid-frame may misplace its first times.
      {"a false start", {0, 7200, 10800, 14400}, 0, 0, 0},
      // One time on the wrong frame, the next one running on from the last.
      {"a stray time", {0, 3600, 7200, 21600, 14400, 18000}, 0, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<TDecodedFrame> frames;
    for (const auto& time : c.Times) frames.push_back({time, Frame, false, 0});
    const TFrameAccount account = AccountFrames(frames);
    EXPECT_TRUE(account.Countable);
    EXPECT_EQ(account.MissingFrames, c.Missing);
    EXPECT_EQ(account.DoubledFrames, c.Doubled);
    EXPECT_NEAR(account.MissingSeconds, c.MissingSeconds, 1e-9);
    EXPECT_EQ(account.RunsOn(), c.Missing == 0 && c.Doubled == 0);
  }
}

TEST(FrameAccount, FramesWithoutTimesAreNotCountable) {
  const std::vector<TDecodedFrame> frames(5, TDecodedFrame{std::nullopt, Frame, false, 0});
  EXPECT_FALSE(AccountFrames(frames).Countable);
}

}  // namespace
}  // namespace morlint
