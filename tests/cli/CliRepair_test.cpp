// morlint-cli repair: copies of one real stream, each damaged at other places,
// give back the original byte for byte; where every copy is damaged at one
// place the report names it (exit 4); copies of two broadcasts are refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/CliRunner.h"
#include "support/CopyDamage.h"
#include "support/DecodeMedia.h"
#include "support/MediaMaker.h"
#include "support/RecorderCopy.h"
#include "support/TempDir.h"

using namespace morlint;

namespace {

// Builds the ffmpeg arguments for six seconds of one lavfi picture source and two sine tones, at
// tone and tone + 220 Hz, encoded as MPEG-2 video, an MP2 track and an AC-3 track in a transport
// stream.
std::vector<std::string> DvbInputs(const std::string& picture, int tone) {
  return {
      "-f",       "lavfi",
      "-i",       picture + "=size=352x288:rate=25:duration=6",
      "-f",       "lavfi",
      "-i",       "sine=frequency=" + std::to_string(tone) + ":sample_rate=48000:duration=6",
      "-f",       "lavfi",
      "-i",       "sine=frequency=" + std::to_string(tone + 220) + ":sample_rate=48000:duration=6",
      "-map",     "0:v",
      "-map",     "1:a",
      "-map",     "2:a",
      "-flags:a", "+bitexact",
      "-c:v",     "mpeg2video",
      "-b:v",     "2M",
      "-c:a:0",   "mp2",
      "-c:a:1",   "ac3",
      "-f",       "mpegts"};
}

// An MPEG-2 broadcast as DVB sends it: picture on 0x100, MP2 on 0x101, AC-3 on 0x102.
std::string DvbStream() { return MakeStreamWithFfmpeg("repair-dvb", DvbInputs("testsrc", 440)); }
// Another picture source and 550 Hz instead of 440 Hz, so the content differs from DvbStream while
// the layout of its streams stays the same.
std::string OtherBroadcast() {
  return MakeStreamWithFfmpeg("repair-dvb-other", DvbInputs("testsrc2", 550));
}

// Ten seconds at 8 Mbit/s: a copy can begin more than 4 MB later.
std::string LongDvbStream() {
  // With minrate, maxrate and b:v all at 8M, the byte position grows steadily with time: 10 s × 8
  // Mbit/s is about 10 MB.
  return MakeStreamWithFfmpeg(
      "repair-dvb-long",
      {"-f",       "lavfi",
       "-i",       "testsrc2=size=352x288:rate=25:duration=10,noise=alls=30:allf=t",
       "-f",       "lavfi",
       "-i",       "sine=frequency=440:sample_rate=48000:duration=10",
       "-flags:a", "+bitexact",
       "-c:v",     "mpeg2video",
       "-b:v",     "8M",
       "-minrate", "8M",
       "-maxrate", "8M",
       "-bufsize", "2M",
       "-c:a",     "mp2",
       "-f",       "mpegts"});
}

// Finds the decode-media entry with this name and builds it; an unknown name throws instead of
// returning a path.
std::string MediaNamed(const std::string& name) {
  for (const TDecodeMedia& media : DecodeMediaTable())
    if (media.Name == name) return MakeDecodeMedia(media);
  throw std::runtime_error("no such media: " + name);
}

std::string H264Stream() { return MediaNamed("decode-ts-h264-aac"); }
std::string DvdStream() { return MediaNamed("decode-dvd"); }

using D = TDamage;
using K = TDamageKind;

// Stream makes the original, and each inner vector of Copies is the damage list for one copy, so
// the number of copies equals Copies.size().
struct TRepairCase {
  std::string Name;
  std::string (*Stream)();
  std::vector<std::vector<TDamage>> Copies;
};

// gtest prints a failing case by its name rather than its bytes.
void PrintTo(const TRepairCase& c, std::ostream* out) { *out << c.Name; }

// A function-local static builds the table once, on first use, when ValuesIn asks for it; the
// streams are made only when a test calls Stream.
const std::vector<TRepairCase>& Cases() {
  static const std::vector<TRepairCase> cases = {
      {"dvb_dropped_flagged_flipped",
       DvbStream,
       {{{K::DropPackets, 0.2, 3}, {K::FlagPacket, 0.6, 2}},
        {{K::FlipPayload, 0.4, 1, 0x100}, {K::FlipPayload, 0.8, 1, 0x102}}}},
      {"dvb_first_copy_flipped",
       DvbStream,
       {{{K::FlipPayload, 0.3, 1, 0x100}, {K::FlipPayload, 0.7, 1, 0x102}},
        {{K::DropPackets, 0.5, 20}}}},
      // MP2 has no check of its own: only a third copy can tell.
      {"dvb_three_copies_mp2",
       DvbStream,
       {{{K::FlipPayload, 0.3, 1, 0x101}},
        {{K::FlipPayload, 0.6, 1, 0x101}, {K::FlagPacket, 0.2, 1}},
        {{K::DropPackets, 0.8, 5}}}},
      {"h264_slices_and_drops",
       H264Stream,
       {{{K::FlipPayload, 0.3, 1, 0x100}, {K::DropPackets, 0.7, 4}},
        {{K::FlagPacket, 0.5, 3}, {K::FlipPayload, 0.85, 1, 0x100}}}},
      // Each copy holds only part of the recording.
      {"dvb_copies_of_parts",
       DvbStream,
       {{{K::FlipPayload, 0.6, 1, 0x100}, {K::EndsSooner, 0.8}},
        {{K::BeginsLater, 0.3}, {K::FlagPacket, 0.5, 2}}}},
      // One recording begun seconds after the other, further than copies are
      // looked for when they part.
      {"dvb_begun_much_later",
       LongDvbStream,
       {{{K::BeginsLater, 0.6}, {K::FlagPacket, 0.3, 1}}, {{K::FlipPayload, 0.8, 1, 0x100}}}},
      {"dvd_zero_sectors",
       DvdStream,
       {{{K::ZeroSectors, 0.25, 3}, {K::FlipInSector, 0.8}},
        {{K::ZeroSectors, 0.6, 1}, {K::FlipInSector, 0.4}}}},
  };
  return cases;
}

// Reads the original once and writes copy0.ts, copy1.ts and so on, each with its own damage list;
// the paths come back in the order of the damage lists.
std::vector<std::string> WriteCopies(const TTempDir& dir, const std::string& original,
                                     const std::vector<std::vector<TDamage>>& damage) {
  const std::vector<std::uint8_t> bytes = ReadAll(original);
  std::vector<std::string> paths;
  for (std::size_t k = 0; k < damage.size(); ++k)
    paths.push_back(dir.Write("copy" + std::to_string(k) + ".ts", Damaged(bytes, damage[k])));
  return paths;
}

class RepairCopies : public ::testing::TestWithParam<TRepairCase> {};

// The tool must exit 0 and report the outcome repaired. Its output must equal the original byte
// for byte.
TEST_P(RepairCopies, DamageAtOtherPlacesGivesTheOriginalBack) {
  const TRepairCase& c = GetParam();
  const std::string original = c.Stream();
  TTempDir dir;
  std::vector<std::string> args = {"repair", "--json", "-o", dir.File("repaired.ts")};
  for (const std::string& copy : WriteCopies(dir, original, c.Copies)) args.push_back(copy);
  const TCliResult r = RunCli(args);
  EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("\"outcome\":\"repaired\""), std::string::npos) << r.Out;
  EXPECT_TRUE(ReadAll(dir.File("repaired.ts")) == ReadAll(original)) << r.Out;
}

// The name generator uses each case's Name, so the names must be unique and valid as test names.
INSTANTIATE_TEST_SUITE_P(Streams, RepairCopies, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.Name; });

// Both copies carry a FlagPacket at 0.5, so that place is damaged in each of them. The test
// expects exit 4, the German report that all copies are damaged, the copy taken there, and one
// place left.
TEST(RepairCopies, DamageEveryCopyHoldsIsNamedAndLeftWithExitFour) {
  TTempDir dir;
  const std::vector<std::string> copies =
      WriteCopies(dir, DvbStream(),
                  {{{K::FlagPacket, 0.5, 2}, {K::DropPackets, 0.2, 2}},
                   {{K::FlagPacket, 0.5, 1, 0x100, 1}, {K::FlipPayload, 0.7, 1, 0x100}}});
  const TCliResult r = RunCli({"repair", "-o", dir.File("repaired.ts"), copies[0], copies[1]});
  EXPECT_EQ(r.ExitCode, 4) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("Alle Kopien sind beschädigt"), std::string::npos) << r.Out;
  // The copy with fewer flagged packets there is taken.
  EXPECT_NE(r.Out.find("von " + copies[1] + ")"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("Reparatur abgeschlossen, doch 1 Stelle bleibt"), std::string::npos)
      << r.Out;
}

// b is the flagged stream itself, and a is the same with two packets dropped at 0.7. Elsewhere the
// copies cover each other, but at 0.4 they agree, so the output must equal flagged.
TEST(RepairCopies, DamageEveryCopyHoldsAlikeIsNamedAsLeft) {
  TTempDir dir;
  // The same packets flagged in both copies: where they agree, only the flags tell.
  const std::vector<uint8_t> flagged = Damaged(ReadAll(DvbStream()), {{K::FlagPacket, 0.4, 1}});
  const std::string a = dir.Write("a.ts", Damaged(flagged, {{K::DropPackets, 0.7, 2}}));
  const std::string b = dir.Write("b.ts", flagged);
  const TCliResult r = RunCli({"repair", "--json", "-o", dir.File("repaired.ts"), a, b});
  EXPECT_EQ(r.ExitCode, 4) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("\"verdict\":\"shared_damage\""), std::string::npos) << r.Out;
  EXPECT_TRUE(ReadAll(dir.File("repaired.ts")) == flagged);
}

// The damaged copy is given first, so the output must be copies[1] unchanged, with exit 4 and the
// verdict undecided.
TEST(RepairCopies, TwoCopiesThatDifferWithoutAnyCheckAreUndecided) {
  TTempDir dir;
  // MP2 frames carry no check: with two copies, nothing tells which is right.
  const std::vector<std::string> copies =
      WriteCopies(dir, DvbStream(), {{}, {{K::FlipPayload, 0.5, 1, 0x101}}});
  const TCliResult r =
      RunCli({"repair", "--json", "-o", dir.File("repaired.ts"), copies[1], copies[0]});
  EXPECT_EQ(r.ExitCode, 4) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("\"verdict\":\"undecided\""), std::string::npos) << r.Out;
  // The first copy given is taken.
  EXPECT_TRUE(ReadAll(dir.File("repaired.ts")) == ReadAll(copies[1]));
}

// Two different broadcasts: exit 1, the JSON outcome different_recordings, a German refusal on
// standard error, and no output file.
TEST(RepairCopies, CopiesOfTwoBroadcastsAreRefused) {
  TTempDir dir;
  const TCliResult r =
      RunCli({"repair", "--json", "-o", dir.File("repaired.ts"), DvbStream(), OtherBroadcast()});
  EXPECT_EQ(r.ExitCode, 1) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("\"outcome\":\"different_recordings\""), std::string::npos) << r.Out;
  EXPECT_NE(r.Err.find("keine Kopien einer Aufnahme"), std::string::npos) << r.Err;
  EXPECT_FALSE(std::filesystem::exists(dir.File("repaired.ts")));
}

// A second receiver's copy: PIDs and tables of its own, counters counted afresh.
TEST(RepairCopies, ACopyWithPidsOfItsOwnRepairsAtAPictureToBeginWith) {
  TTempDir dir;
  const std::string original = DvbStream();
  const std::vector<std::uint8_t> bytes = ReadAll(original);
  const std::string first =
      dir.Write("first.ts", Damaged(bytes, {{K::FlagPacket, 0.3, 2}, {K::DropPackets, 0.75, 3}}));
  const std::string damaged =
      dir.Write("damaged.ts", Damaged(bytes, {{K::FlipPayload, 0.55, 1, 0x100}}));
  const std::string own = dir.File("own.ts");
  // Rewrites the whole damaged copy, cut to whole 188-byte packets, with PIDs 0x100 to 0x102 moved
  // to 0x200 to 0x202, as a second receiver would record it.
  WriteRecorderCopy(damaged, 0, std::filesystem::file_size(damaged) / 188 * 188,
                    {{{0x100, 0x200}, {0x101, 0x201}, {0x102, 0x202}}}, own);
  const TCliResult r = RunCli({"repair", "--json", "-o", dir.File("repaired.ts"), first, own});
  EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  // Every picture and sound packet of the original once and in order, whichever copy's PID.
  const std::map<int, int> streams = {{0x100, 0}, {0x101, 1}, {0x102, 2}};
  // Packets are keyed by stream index rather than PID, so the repaired file may use either copy's
  // PID for a stream.
  const std::map<int, int> both = {{0x100, 0}, {0x200, 0}, {0x101, 1},
                                   {0x201, 1}, {0x102, 2}, {0x202, 2}};
  EXPECT_TRUE(StreamPackets(dir.File("repaired.ts"), both) == StreamPackets(original, streams));
  // The number of pictures ffprobe finds must match as well.
  EXPECT_EQ(FfprobeVideoPictures(dir.File("repaired.ts")), FfprobeVideoPictures(original));
}

TEST(RepairCopies, TheTargetIsNeverOneOfTheCopies) {
  TTempDir dir;
  const std::vector<std::string> copies =
      WriteCopies(dir, DvbStream(), {{{K::FlagPacket, 0.3, 1}}, {{K::FlagPacket, 0.6, 1}}});
  const std::vector<std::uint8_t> before = ReadAll(copies[1]);
  // The target is the second copy itself: the tool must refuse with exit 1 and leave that copy's
  // bytes as they were.
  const TCliResult r = RunCli({"repair", "-o", copies[1], copies[0], copies[1]});
  EXPECT_EQ(r.ExitCode, 1) << r.Out << r.Err;
  EXPECT_TRUE(ReadAll(copies[1]) == before);
}

}  // namespace
