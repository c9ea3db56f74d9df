// Two recorders' copies of one broadcast: the same packets of picture and
// sound under PIDs, tables and continuity counters of each recorder's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/commands/Commands.h"
#include "core/commands/RunJoin.h"
#include "core/model/Sources.h"
#include "support/MediaMaker.h"
#include "support/RecorderCopy.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

using namespace morlint;

namespace {

// Five seconds of H.264 from the lavfi `picture` source with one sound track
// per frequency.
std::string BroadcastOf(const std::string& name, const std::string& picture,
                        const std::vector<int>& frequencies) {
  std::vector<std::string> args = {"-f", "lavfi", "-i",
                                   picture + "=size=640x360:rate=25:duration=5"};
  for (int frequency : frequencies)
    args.insert(args.end(),
                {"-f", "lavfi", "-i",
                 "sine=frequency=" + std::to_string(frequency) + ":sample_rate=48000:duration=5"});
  args.insert(args.end(), {"-map", "0:v"});
  for (std::size_t track = 1; track <= frequencies.size(); ++track)
    args.insert(args.end(), {"-map", std::to_string(track) + ":a"});
  args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-bf", "2", "-g", "25", "-b:v",
                           "1500k", "-c:a", "mp2", "-flags:a", "+bitexact", "-f", "mpegts"});
  return MakeStreamWithFfmpeg(name, args);
}

// Two sound tracks, so that a recorder can leave one out.
std::string Broadcast() { return BroadcastOf("recorder-h264", "testsrc", {440, 660}); }

// Adds the two parts and joins them into `target`.
TJoinOutcome JoinParts(const std::string& a, const std::string& b, const std::string& target,
                       TRecordingHost& host) {
  TSession session;
  TRecordingHost addHost;
  AddSourceFile(session, a, addHost);
  AddSourceFile(session, b, addHost);
  if (!CheckSources(session.Sources)) return TJoinOutcome::NotAChain;
  session.TargetFile = target;
  return RunJoin(session, host);
}

std::uint64_t AtPacket(std::uint64_t size, double fraction) {
  return static_cast<std::uint64_t>(fraction * static_cast<double>(size)) / 188 * 188;
}

}  // namespace

TEST(RecorderCopies, TwoRecordersOverlappingCopiesJoinWithEveryPacketOnce) {
  const std::string original = Broadcast();
  const std::uint64_t size = std::filesystem::file_size(original);
  const std::vector<int> pids = StreamPidsOf(original);  // video, sound, second sound
  ASSERT_EQ(pids.size(), 3u);
  struct TCase {
    const char* What;
    std::map<int, int> Copy;    // the second recorder's PIDs
    bool CopyFirst;             // the copy is the earlier part
    std::uint64_t EarlierRest;  // bytes of a packet after the earlier part's last whole one
    bool OwnTables;
    bool BeginsAtPicture = false;  // the copy's recorder began with a decodable picture
  };
  const TCase cases[] = {
      {"PIDs of its own", {{pids[0], 0x200}, {pids[1], 0x201}, {pids[2], -1}}, false, 0, true},
      {"the same PIDs", {{pids[2], -1}}, false, 0, false},
      {"earlier part cut inside a packet",
       {{pids[0], 0x300}, {pids[1], 0x301}, {pids[2], -1}},
       false,
       100,
       true},
      {"the copy first", {{pids[0], 0x200}, {pids[1], 0x201}, {pids[2], -1}}, true, 0, true},
      {"the copy begins at a picture",
       {{pids[0], 0x200}, {pids[1], 0x201}, {pids[2], -1}},
       false,
       0,
       true,
       true},
      {"the copy begins at a picture, the same PIDs", {{pids[2], -1}}, false, 0, false, true},
  };
  for (const TCase& c : cases) {
    TTempDir dir;
    const std::string a = dir.File("a.ts"), b = dir.File("b.ts");
    const std::uint64_t cut = AtPacket(size, 0.65), start = AtPacket(size, 0.35);
    if (c.CopyFirst) {
      WriteRecorderCopy(original, 0, cut, {c.Copy}, a);
      CopyRange(original, start, size, b);
    } else {
      CopyRange(original, 0, cut + c.EarlierRest, a);
      WriteRecorderCopy(original, start, size, {c.Copy, 0x1000, 5, c.BeginsAtPicture}, b);
    }
    TRecordingHost host;
    const std::string target = dir.File("film.ts");
    ASSERT_EQ(JoinParts(b, a, target, host), TJoinOutcome::Completed) << c.What;
    EXPECT_TRUE(std::any_of(host.Lines.begin(), host.Lines.end(), [](const std::string& line) {
      return line.rfind("Überlappung geprüft: ", 0) == 0 &&
             line.find(" Pakete von Bild und Ton stimmen überein") != std::string::npos;
    })) << c.What;
    EXPECT_EQ(std::any_of(host.Lines.begin(), host.Lines.end(),
                          [](const std::string& line) {
                            return line.find("wird ab seiner PAT und PMT angefügt") !=
                                   std::string::npos;
                          }),
              c.OwnTables)
        << c.What;

    // Every packet of picture and of the sound both carry, once and in order.
    std::map<int, int> streams = {{pids[0], 0}, {pids[1], 1}};
    const std::vector<TStreamPacket> expected = StreamPackets(original, streams);
    for (const auto& [from, to] : c.Copy)
      if (to >= 0 && streams.count(from)) streams[to] = streams[from];
    EXPECT_TRUE(StreamPackets(target, streams) == expected) << c.What;
    // Where the PIDs change, a player begins the new ones at a picture it can decode.
    EXPECT_EQ(FfprobeVideoPictures(target), FfprobeVideoPictures(original)) << c.What;
  }
}

TEST(RecorderCopies, ACopyOfAnotherBroadcastIsRefused) {
  const std::string original = Broadcast();
  const std::string other = BroadcastOf("recorder-h264-other", "testsrc2", {440});
  const std::uint64_t size = std::filesystem::file_size(original);
  const std::vector<int> pids = StreamPidsOf(other);
  TTempDir dir;
  const std::string a = dir.File("a.ts"), b = dir.File("b.ts");
  CopyRange(original, 0, AtPacket(size, 0.65), a);
  WriteRecorderCopy(other, AtPacket(std::filesystem::file_size(other), 0.35),
                    AtPacket(std::filesystem::file_size(other), 1), {{{pids[0], 0x200}}}, b);
  TRecordingHost host;
  const std::string target = dir.File("film.ts");
  EXPECT_EQ(JoinParts(a, b, target, host), TJoinOutcome::SeamNotFound);
  EXPECT_FALSE(std::filesystem::exists(target));
}
