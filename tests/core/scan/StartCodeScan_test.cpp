// The wide scans, and a buffer marked whole, find exactly what the byte loop
// finds, on every processor path, for buffers dense with start codes and their
// near misses.

#include "core/scan/StartCodeScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <vector>

#include "core/scan/StartCodeIndex.h"

using namespace morlint;

namespace {

bool SameScan(const TBufferScan& a, const TBufferScan& b) {
  return a.GopValueAt == b.GopValueAt && a.EndsInPrefix == b.EndsInPrefix &&
         a.EndsWithValue == b.EndsWithValue && a.TrailingZeros == b.TrailingZeros;
}

// `size` bytes drawn mostly from 00, 01 and B8, so start codes, overlaps like
// 00 00 01 00 00 01 and codes across the 64-byte blocks are everywhere; some
// buffers mostly filler.
std::vector<std::uint8_t> DenseBytes(std::mt19937& random, std::size_t size) {
  const std::uint8_t alphabet[] = {0x00, 0x00, 0x00, 0x01, 0x01, 0xB8, 0xB9, 0x47};
  std::vector<std::uint8_t> data(size);
  const unsigned plain = random() % 4;
  for (auto& b : data)
    b = random() % 8 < plain ? static_cast<std::uint8_t>(0x20 + random() % 200)
                             : alphabet[random() % 8];
  return data;
}

}  // namespace

TEST(ScanBuffer, EveryWidthAgreesWithTheByteLoop) {
  std::mt19937 random(13);
  for (int round = 0; round < 4000; ++round) {
    const std::size_t size = random() % 400;
    const std::vector<std::uint8_t> data = DenseBytes(random, size);
    const std::size_t from = size == 0 ? 0 : random() % (size + 1);
    const int zeros = static_cast<int>(random() % 3);
    const TBufferScan bytes = ScanBuffer(data.data(), from, size, zeros, TScanWidth::Bytes);
    for (const TScanWidth width : {TScanWidth::Sse2, TScanWidth::Avx2, TScanWidth::Widest}) {
      const TBufferScan wide = ScanBuffer(data.data(), from, size, zeros, width);
      ASSERT_TRUE(SameScan(wide, bytes)) << "round " << round << " width " << int(width);
    }
  }
}

TEST(ScanBuffer, StopsAtTheFirstGopStartCode) {
  struct TCase {
    std::vector<std::uint8_t> Data;
    int Zeros;
    std::size_t GopValueAt;
  };
  const TCase cases[] = {
      {{0x00, 0x00, 0x01, 0xBA, 0x00, 0x00, 0x01, 0xB8, 0x11}, 0, 7},
      {{0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0xB8}, 0, 6},  // overlapping codes
      {{0x00, 0x00, 0x01, 0xB8, 0x00, 0x00, 0x01, 0xB8}, 0, 3},
      {{0x01, 0xB8}, 2, 1},  // zeros carried in
      {{0x00, 0x01, 0xB8}, 1, 2},
      {{0x01, 0xB8}, 1, TBufferScan::NoGop},  // one zero is not enough
  };
  for (const TCase& c : cases) {
    const TBufferScan scan = ScanBuffer(c.Data.data(), 0, c.Data.size(), c.Zeros);
    EXPECT_EQ(scan.GopValueAt, c.GopValueAt);
  }
}

TEST(ScanBuffer, LongBuffersScannedAcrossManyBlocks) {
  // Start codes as dense as they come, over hundreds of blocks, with a GOP start code
  // near the end, at the first, a middle and the last two positions of 64-byte
  // blocks (odd and even ones), or none.
  std::mt19937 random(7);
  std::vector<std::vector<std::uint8_t>> fillings;
  for (const std::vector<std::uint8_t>& unit : std::vector<std::vector<std::uint8_t>>{
           {0x00, 0x00, 0x01}, {0x00, 0x00, 0x00, 0x01}, {0x00, 0x00, 0x01, 0xBA, 0x44}}) {
    std::vector<std::uint8_t> data;
    while (data.size() < 60000) data.insert(data.end(), unit.begin(), unit.end());
    fillings.push_back(data);
  }
  std::vector<std::uint8_t> noisy(60000);
  const std::uint8_t alphabet[] = {0x00, 0x00, 0x00, 0x01, 0x01, 0xB9, 0x47};
  for (auto& b : noisy) b = alphabet[random() % 7];
  fillings.push_back(noisy);

  const std::uint8_t gop[] = {0x00, 0x00, 0x01, 0xB8};
  for (const std::vector<std::uint8_t>& filling : fillings) {
    for (const long gopAt :
         {-1L, 59000L, 39936L, 39990L, 39998L, 39999L, 40000L, 40001L, 40031L, 40062L, 40063L}) {
      std::vector<std::uint8_t> data = filling;
      if (gopAt >= 0) std::copy(std::begin(gop), std::end(gop), data.begin() + gopAt);
      const TBufferScan bytes = ScanBuffer(data.data(), 0, data.size(), 0, TScanWidth::Bytes);
      for (const TScanWidth width : {TScanWidth::Sse2, TScanWidth::Avx2, TScanWidth::Widest}) {
        const TBufferScan wide = ScanBuffer(data.data(), 0, data.size(), 0, width);
        ASSERT_TRUE(SameScan(wide, bytes)) << "GOP at " << gopAt << " width " << int(width);
      }
      TStartCodeIndex index;
      index.Build(data.data(), data.size());
      ASSERT_TRUE(SameScan(ScanIndexed(index, data.data(), 0, data.size(), 0), bytes))
          << "GOP at " << gopAt << " marked whole";
    }
  }
}

// A buffer marked whole gives for each run in it what the byte loop finds in
// that run alone, with the marks of the wide compares and of the byte loop.
TEST(ScanIndexed, EachRunAgreesWithTheByteLoop) {
  std::mt19937 random(29);
  for (int round = 0; round < 300; ++round) {
    const std::size_t size = random() % 3000;
    const std::vector<std::uint8_t> data = DenseBytes(random, size);
    for (const TScanWidth width : {TScanWidth::Widest, TScanWidth::Bytes}) {
      TStartCodeIndex index;
      index.Build(data.data(), data.size(), width);
      // Runs as packets cut them: any start, any length, any zeros carried in.
      for (int run = 0; run < 40; ++run) {
        const std::size_t start = size == 0 ? 0 : random() % (size + 1);
        const std::size_t length = random() % (size - start + 1);
        const std::size_t from = length == 0 ? 0 : random() % (length + 1);
        const int zeros = static_cast<int>(random() % 3);
        const std::uint8_t* at = data.data() + start;
        ASSERT_TRUE(index.Covers(at, length));
        const TBufferScan bytes = ScanBuffer(at, from, length, zeros, TScanWidth::Bytes);
        ASSERT_TRUE(SameScan(ScanIndexed(index, at, from, length, zeros), bytes))
            << "round " << round << " run " << run << " width " << int(width);
      }
    }
  }
}
