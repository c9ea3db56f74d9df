// Two runs of bytes get one digest when they are the same, and differ when
// one byte differs anywhere, in a block's padding or in the length.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/seams/RunDigest.h"

using namespace morlint;

TEST(RunDigest, TheSameRunsAgreeAndARunThatDiffersAnywhereDoesNot) {
  std::vector<std::uint8_t> run(5000);
  std::mt19937 random(3);
  for (std::uint8_t& b : run) b = static_cast<std::uint8_t>(random());
  const TRunDigest digest = DigestOf(run.data(), run.size());
  EXPECT_EQ(DigestOf(std::vector<std::uint8_t>(run).data(), run.size()), digest);
  for (const std::size_t at :
       {std::size_t{0}, std::size_t{1023}, std::size_t{1024}, std::size_t{2500}, run.size() - 1}) {
    for (const std::uint8_t flip : {std::uint8_t{1}, std::uint8_t{0x80}}) {
      std::vector<std::uint8_t> other = run;
      other[at] ^= flip;
      EXPECT_NE(DigestOf(other.data(), other.size()), digest) << at << " " << int{flip};
    }
  }
  // A zero byte more is not the padding of the last block.
  std::vector<std::uint8_t> longer = run;
  longer.push_back(0);
  EXPECT_NE(DigestOf(longer.data(), longer.size()), digest);
  const std::vector<std::uint8_t> zeros(2048, 0);
  EXPECT_NE(DigestOf(zeros.data(), 2048), DigestOf(zeros.data(), 2047));
  EXPECT_NE(DigestOf(zeros.data(), 1024), DigestOf(zeros.data(), 2048));
}
