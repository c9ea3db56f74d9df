// An overlap found by its bytes is read once on each side: the key search's
// bytes of the earlier part are not read again to prove it, and the later
// part's bytes compared are the ones whose video is counted.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/io/FileIO.h"
#include "core/mpeg/VideoStretch.h"
#include "core/seams/PacketOverlap.h"
#include "support/ContainerStreams.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

using namespace morlint;

TEST(OverlapReads, EachCopyOfAnOverlapIsReadOnceAndItsVideoCountedAsItIsCompared) {
  struct TCase {
    const char* What;
    TTransportStreamLayout Layout;
    double FirstWindow;  // of the overlap: the clock's guess
  };
  const std::vector<TCase> cases = {
      {"188-byte packets", {}, 1.5},
      {"192-byte packets with adaptation fields", {.PacketSize = 192, .AdaptationEvery = 3}, 1.5},
      {"a guess too short: a second window", {}, 0.4},
  };
  std::vector<std::uint8_t> video(12 << 20);
  std::mt19937 random(11);
  for (std::uint8_t& b : video) b = static_cast<std::uint8_t>(random());
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TTempDir dir;
    const std::vector<std::uint8_t> whole = WrapTransportStream(video, c.Layout).Bytes;
    const std::size_t packet = c.Layout.PacketSize;
    const std::size_t cut = whole.size() / 4 * 3 / packet * packet;
    const std::size_t begin = whole.size() / 4 / packet * packet;
    const std::uint64_t overlap = cut - begin;
    const TOpenFile a(dir.Write("a.ts", {whole.begin(), whole.begin() + cut}));
    // The later part begins with the tables, as a recorder writes them.
    const std::size_t tables = 2 * packet;  // PAT and PMT
    std::vector<std::uint8_t> later(whole.begin(), whole.begin() + tables);
    later.insert(later.end(), whole.begin() + begin, whole.end());
    const TOpenFile b(dir.Write("b.ts", later));
    TRecordingHost host;
    const std::uint64_t before = TReadFile::TotalBytesRead();
    const TPacketOverlap found = FindPacketOverlap(
        a, b, static_cast<std::uint64_t>(c.FirstWindow * static_cast<double>(overlap)), cut, host);
    const std::uint64_t read = TReadFile::TotalBytesRead() - before;
    ASSERT_EQ(found.Kind, TPacketOverlapKind::Found);
    EXPECT_EQ(found.LaterAt, tables);
    EXPECT_EQ(found.EarlierAt, begin);
    EXPECT_EQ(found.Bytes, overlap);
    // The two copies once, and a little: the later part's head, the search's last chunk.
    EXPECT_LE(read, 13 * 2 * overlap / 10) << read << " for two copies of " << overlap;
    const TVideoStretch stretch(b, found.LaterAt, found.LaterAt + found.Bytes);
    EXPECT_EQ(found.VideoBytes, stretch.Count(found.LaterAt, found.LaterAt + found.Bytes));
    EXPECT_GT(found.VideoBytes, found.Bytes / 2);
  }
}
