// The seam finders read the parts past the read buffer; those reads go
// through the file layer's seam like every other, so a broken disk fails them
// naming the file and the offset, and a slow one holds them.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <random>
#include <string>
#include <vector>

#include "core/io/Error.h"
#include "core/io/FileIO.h"
#include "core/mpeg/PesClock.h"
#include "core/seams/FollowOn.h"
#include "core/seams/PacketOverlap.h"
#include "core/seams/ShortOverlap.h"
#include "core/text/ErrorText.h"
#include "support/ContainerStreams.h"
#include "support/ReadHold.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

using namespace morlint;

namespace {

struct TFaultsOff {
  ~TFaultsOff() { SetFileSeam({}); }
};

// A transport stream cut in two that overlap by half a megabyte.
struct TTwoParts {
  TTwoParts() {
    std::vector<std::uint8_t> video(2 * 1024 * 1024);
    std::mt19937 random(7);
    for (std::uint8_t& b : video) b = static_cast<std::uint8_t>(random());
    const TWrapped whole = WrapTransportStream(video, {});
    Earlier = Dir.Write("a.ts", {whole.Bytes.begin(), whole.Bytes.begin() + EarlierSize});
    Later = Dir.Write("b.ts", {whole.Bytes.begin() + LaterFrom, whole.Bytes.end()});
  }
  static constexpr std::ptrdiff_t EarlierSize = 1500000;
  static constexpr std::ptrdiff_t LaterFrom = 1000000;
  TTempDir Dir;
  std::string Earlier, Later;
};

struct TCase {
  std::string What;
  std::uint64_t Offset;  // of the earlier part, read there by the finder alone
  std::function<void(const TOpenFile& earlier, const TOpenFile& later)> Find;
};

std::vector<TCase> Cases() {
  constexpr std::uint64_t earlierSize = TTwoParts::EarlierSize;
  return {
      {"the follow-on check's tail of the earlier part", earlierSize - FollowOnWindow,
       [](const TOpenFile& a, const TOpenFile& b) {
         CheckFollowOn(a, b, TFollowOnRules::PacketsAndClock);
       }},
      {"the clock seam's search for the later part's key", earlierSize - 1024 * 1024,
       [](const TOpenFile& a, const TOpenFile& b) {
         TRecordingHost host;
         FindPacketOverlap(a, b, 1024 * 1024, earlierSize, host);
       }},
      // It reads the earlier part backwards from its end, a buffer at a time.
      {"the short overlap's search after the last GOP header",
       earlierSize - TReadFile::DefaultBufferSize,
       [](const TOpenFile& a, const TOpenFile& b) {
         TRecordingHost host;
         FindShortOverlap(a, 5000, b, host);
       }},
      {"the video clock of a stretch", 300000,
       [](const TOpenFile& a, const TOpenFile&) {
         TReadFile file(a);
         ReadVideoClocks(file, FindVideoClockSource(file), 300000, 400000);
       }},
  };
}

}  // namespace

TEST(SeamReads, AFailedReadNamesTheFileAndTheOffset) {
  const TTwoParts parts;
  for (const TCase& c : Cases()) {
    SCOPED_TRACE(c.What);
    const TFaultsOff faultsOff;
    const std::string& failing = parts.Earlier;
    const TOpenFile earlier(parts.Earlier), later(parts.Later);
    SetFileSeam({.Open = {},
                 .Read =
                     [&](const std::string& name, std::uint64_t offset) {
                       return name == failing && offset == c.Offset ? EIO : 0;
                     },
                 .Flushed = {},
                 .Thread = {}});
    try {
      c.Find(earlier, later);
      ADD_FAILURE() << "no error";
    } catch (const TError& e) {
      EXPECT_EQ(e.Code(), SystemError(EIO));
      EXPECT_EQ(e.FileName(), failing);
      EXPECT_EQ(e.Offset(), c.Offset);
      EXPECT_EQ(ErrorText(e), failing + ": Ein-/Ausgabefehler des Datenträgers (bei Byte " +
                                  std::to_string(c.Offset) + ")");
    }
  }
}

// Held as a scratched disc holds it, the read keeps the finder waiting; once
// it goes on, the finder comes to what it finds without the hold.
TEST(SeamReads, AHeldReadHoldsTheFinderUntilItGoesOn) {
  const TTwoParts parts;
  const TCase c = Cases().front();
  const TOpenFile earlier(parts.Earlier), later(parts.Later);
  const TFollowOn unheld = CheckFollowOn(earlier, later, TFollowOnRules::PacketsAndClock);

  std::future<TFollowOn> check;  // waited for after the hold has let the read go
  TReadHold hold(parts.Earlier, c.Offset);
  check = std::async(std::launch::async, [&] {
    return CheckFollowOn(earlier, later, TFollowOnRules::PacketsAndClock);
  });
  ASSERT_TRUE(hold.WaitHeld(std::chrono::seconds(30)));
  EXPECT_EQ(check.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  hold.Release();
  const TFollowOn heldThenGone = check.get();
  EXPECT_EQ(heldThenGone.Cause, unheld.Cause);
  EXPECT_EQ(heldThenGone.MissingSeconds, unheld.MissingSeconds);
}
