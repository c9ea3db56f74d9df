// The read buffers of a join: the file objects made one after another for
// each seam take the buffers back that the ones before gave up, so many parts
// cost no more buffers than two, and what each reader reads is its own file's.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/io/FileIO.h"
#include "core/io/PageBuffer.h"
#include "support/TempDir.h"

using namespace morlint;

namespace {

std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
  return bytes;
}

}  // namespace

TEST(ReadBuffers, ReadersOneAfterAnotherShareOneBufferAndReadTheirOwnFile) {
  TTempDir dir;
  TReadBuffers buffers;
  std::vector<std::unique_ptr<TOpenFile>> parts;
  for (std::uint8_t k = 0; k < 50; ++k) {
    const std::string name = dir.File("part" + std::to_string(k));
    WriteAll(name, Pattern(100000, k));
    parts.push_back(std::make_unique<TOpenFile>(name, &buffers));
  }
  for (std::uint8_t k = 0; k < 50; ++k) {
    TReadFile reader(*parts[k]);
    ASSERT_EQ(reader.Fetch(0, 100000), 100000u);
    EXPECT_EQ(std::vector<std::uint8_t>(reader.Data(), reader.Data() + 100000), Pattern(100000, k))
        << int{k};
  }
  EXPECT_EQ(buffers.Made(), 1u);
  EXPECT_EQ(buffers.Kept(), 1u);
}

TEST(ReadBuffers, KeepsNoMoreThanWereInUseAtOnceAndAtMostItsBound) {
  struct TCase {
    std::vector<std::size_t> AtOnce;  // the sizes asked for while all are held
    std::size_t ThenAsked;            // asked for after all were given back
    std::size_t Made, Kept;           // buffers made in all, kept beside the one lent last
  };
  const std::size_t big = 256 << 10, small = 64 << 10;
  const std::vector<TCase> cases = {
      {{big, big, big}, big, 3, 2},
      {{big}, small, 1, 0},  // a small request takes a big buffer
      {{small}, big, 2, 1},  // a big one cannot take a small buffer
      {std::vector<std::size_t>(12, big), big, 12, TReadBuffers::MaxKept - 1},
  };
  for (const TCase& c : cases) {
    TReadBuffers buffers;
    {
      std::vector<TPageBuffer> held;
      for (const std::size_t size : c.AtOnce) held.push_back(buffers.Lend(size));
    }
    const TPageBuffer again = buffers.Lend(c.ThenAsked);
    ASSERT_NE(again.get(), nullptr);
    again.get()[c.ThenAsked - 1] = 1;  // as large as asked
    EXPECT_EQ(buffers.Made(), c.Made) << c.AtOnce.size();
    EXPECT_EQ(buffers.Kept(), c.Kept) << c.AtOnce.size();
  }
}
