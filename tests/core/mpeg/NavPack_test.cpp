// The NAV pack reader on bytes that end inside its headers: each header's
// length may claim more than is there (found by fuzzing the container layer;
// the sanitizer build shows a read past the bytes).

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/mpeg/NavPack.h"

using namespace morlint;

TEST(NavPack, HeadersLongerThanTheBytesAreNoNavPack) {
  const std::vector<std::vector<std::uint8_t>> cases = {
      // A pack header whose stuffing reaches past the end.
      {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x00, 0x01, 0xE0, 0x00, 0x00, 0x01, 0xB8, 0xFF},
      // A system header whose length reaches past the end.
      {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01,
       0x89, 0xC3, 0xF8, 0x00, 0x00, 0x01, 0xBB, 0x00, 0x40, 0x80},
  };
  for (const std::vector<std::uint8_t>& bytes : cases) {
    // On the heap and exactly as long, so that a read past it is caught.
    const auto copy = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), copy.get());
    EXPECT_FALSE(ReadNavPack(copy.get(), bytes.size()));
  }
}
