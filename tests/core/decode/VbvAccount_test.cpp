// A constant-rate MPEG-2 video stream's VBV delays account for every byte.

#include "core/decode/VbvAccount.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace morlint {
namespace {

constexpr int BitRateUnits = 20000;  // 8 Mbit/s in units of 400 bit/s
constexpr double BytesPerTick = 8e6 / 8 / 90000;
constexpr int FrameTicks = 3600;  // 25 pictures a second

void Append(std::vector<std::uint8_t>& es, std::initializer_list<int> bytes) {
  for (int b : bytes) es.push_back(static_cast<std::uint8_t>(b));
}

void SequenceHeader(std::vector<std::uint8_t>& es) {
  // 720x576, 4:3, 25 pictures a second, the rate, a marker bit.
  Append(es, {0, 0, 1, 0xB3, 0x2D, 0x02, 0x40, 0x23, BitRateUnits >> 10, (BitRateUnits >> 2) & 0xFF,
              ((BitRateUnits & 3) << 6) | 0x20, 0, 0});
}

void PictureHeader(std::vector<std::uint8_t>& es, int vbvDelay) {
  Append(es, {0, 0, 1, 0x00, 0, 0x08 | ((vbvDelay >> 13) & 7), (vbvDelay >> 5) & 0xFF,
              (vbvDelay & 0x1F) << 3});
}

// Pictures of varying size whose delays follow the buffer model exactly.
std::vector<std::uint8_t> Stream(int pictures, std::size_t& cutAt, int cutPicture,
                                 bool unsetDelays = false) {
  std::vector<std::uint8_t> es;
  SequenceHeader(es);
  double delay = 20000;
  std::size_t last = 0;
  for (int k = 0; k < pictures; ++k) {
    if (k == cutPicture) cutAt = es.size() + 500;  // inside the picture before it
    const std::size_t at = es.size();
    if (k > 0) delay += FrameTicks - static_cast<double>(at - last) / BytesPerTick;
    PictureHeader(es, unsetDelays ? 0xFFFF : static_cast<int>(delay + 0.5));
    last = at;
    es.resize(es.size() + 30000 + 7919 * (k % 5), 0x55);  // slices, as far as the rule sees
  }
  return es;
}

TEST(VbvAccount, CountsTheBytesMissingOrDoubledAtTheCut) {
  struct TCase {
    std::string Name;
    long Change;  // bytes cut out (positive) or doubled (negative) at the cut
  };
  for (const TCase& c : std::vector<TCase>{{"intact", 0},
                                           {"a TS packet missing", 184},
                                           {"one doubled", -184},
                                           {"a sector", 2048}}) {
    SCOPED_TRACE(c.Name);
    std::size_t cut = 0;
    std::vector<std::uint8_t> es = Stream(12, cut, 6);
    if (c.Change > 0) {
      es.erase(es.begin() + static_cast<long>(cut), es.begin() + static_cast<long>(cut) + c.Change);
    } else {
      const std::vector<std::uint8_t> again(es.begin() + static_cast<long>(cut) + c.Change,
                                            es.begin() + static_cast<long>(cut));
      es.insert(es.begin() + static_cast<long>(cut), again.begin(), again.end());
    }
    const TVbvAccount account = AccountVbv(es.data(), es.size(), cut);
    EXPECT_TRUE(account.Countable);
    EXPECT_EQ(account.RunsOn, c.Change == 0);
    EXPECT_NEAR(static_cast<double>(account.MissingBytes), static_cast<double>(c.Change),
                2 * BytesPerTick);
  }
}

TEST(VbvAccount, TellsNothingWithoutAConstantRate) {
  std::size_t cut = 0;
  const std::vector<std::uint8_t> unset = Stream(12, cut, 6, true);
  EXPECT_FALSE(AccountVbv(unset.data(), unset.size(), cut).Countable);

  // Delays that do not follow the model before the cut: not this rule's stream.
  std::vector<std::uint8_t> irregular = Stream(12, cut, 6);
  irregular.insert(irregular.begin() + 40000, 3000, 0x55);
  const TVbvAccount account = AccountVbv(irregular.data(), irregular.size(), cut + 3000);
  EXPECT_FALSE(account.Countable);
  EXPECT_TRUE(account.RunsOn);
}

}  // namespace
}  // namespace morlint
