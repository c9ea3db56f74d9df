// Joins of real streams cut with an overlap of any length, from one byte up:
// each joins back byte for byte, proven where enough video bytes agree and
// unproven below that, never refused as a gap and never with bytes doubled.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/commands/Commands.h"
#include "core/commands/RunJoin.h"
#include "support/MediaMaker.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

using namespace morlint;

namespace {

const std::string Picture = "testsrc2=size=720x576:rate=25";
const std::string Tone = "sine=frequency=440:sample_rate=48000";

std::string ProgramStream() {
  return MakeStreamWithFfmpeg("overlaps-pal-dvd", {"-f", "lavfi", "-i", Picture, "-f", "lavfi",
                                                   "-i", Tone, "-t", "6", "-target", "pal-dvd"});
}
std::string TransportStream() {
  return MakeStreamWithFfmpeg("overlaps-mpeg2-ts",
                              {"-f", "lavfi", "-i", Picture, "-f", "lavfi", "-i", Tone, "-t", "6",
                               "-c:v", "mpeg2video", "-b:v", "5M", "-c:a", "mp2", "-f", "mpegts"});
}
std::string ElementaryStream() {
  return MakeStreamWithFfmpeg(
      "overlaps-mpeg2-es", {"-f", "lavfi", "-i", Picture, "-t", "6", "-c:v", "mpeg2video", "-b:v",
                            "5M", "-f", "mpeg2video"});
}
// Ordered by its clock: no GOP time codes.
std::string H264TransportStream() {
  return MakeStreamWithFfmpeg(
      "overlaps-h264-ts",
      {"-f", "lavfi", "-i", "testsrc=size=320x180:rate=25:duration=6", "-c:v", "libx264", "-preset",
       "veryfast", "-pix_fmt", "yuv420p", "-bf", "2", "-g", "25", "-b:v", "800k", "-f", "mpegts"});
}

}  // namespace

TEST(Overlaps, EveryOverlapJoinsBackByteForByte) {
  struct TStream {
    const char* What;
    std::string (*Make)();
    std::uint64_t Unit;  // cuts on a pack or packet start
  };
  const TStream streams[] = {{"program stream", ProgramStream, 2048},
                             {"MPEG-2 transport stream", TransportStream, 188},
                             {"elementary stream", ElementaryStream, 1},
                             {"H.264 transport stream", H264TransportStream, 188}};
  for (const TStream& stream : streams) {
    const std::string original = stream.Make();
    const std::uint64_t size = std::filesystem::file_size(original);
    for (const double where : {0.37, 0.61}) {
      const std::uint64_t cut =
          static_cast<std::uint64_t>(static_cast<double>(size) * where) / stream.Unit * stream.Unit;
      for (const std::uint64_t overlap : {0, 1, 9, 100, 188, 2047, 65536}) {
        SCOPED_TRACE(std::string(stream.What) + " cut at " + std::to_string(cut) + ", overlap " +
                     std::to_string(overlap));
        TTempDir dir;
        const std::string a = dir.File("a.mpg"), b = dir.File("b.mpg");
        CopyRange(original, 0, cut + overlap, a);
        CopyRange(original, cut, size, b);
        TSession session;
        TRecordingHost quiet, host;
        AddSourceFile(session, a, quiet);
        AddSourceFile(session, b, quiet);
        session.TargetFile = dir.File("film.mpg");
        const TJoinOutcome outcome = RunJoin(session, host);
        // Too few video bytes to prove it by bytes alone: the decode across it does.
        EXPECT_EQ(outcome, TJoinOutcome::Completed) << ::testing::PrintToString(host.Lines);
        ASSERT_TRUE(std::filesystem::exists(session.TargetFile))
            << ::testing::PrintToString(host.Lines);
        EXPECT_EQ(Sha256Of(session.TargetFile), Sha256Of(original));
      }
    }
  }
}
