// Transport streams whose video clock cannot order them: each is refused in
// the Add command and in the join, by name and with the reason.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>

#include "core/commands/Commands.h"
#include "core/commands/RunJoin.h"
#include "core/model/Sources.h"
#include "support/MediaMaker.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

using namespace morlint;

namespace {

using TBytes = std::vector<std::uint8_t>;

constexpr std::size_t Packet = 188;
constexpr int VideoPid = 0x100;  // ffmpeg's first PID

// Four seconds of H.264 video in a transport stream, B pictures stored out of
// order; `extra` moves its PIDs or its clock.
std::string H264(const std::string& name, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> args = {
      "-f",       "lavfi",   "-i",      "testsrc=size=320x180:rate=25:duration=4",
      "-c:v",     "libx264", "-preset", "veryfast",
      "-pix_fmt", "yuv420p", "-bf",     "2",
      "-g",       "25",      "-b:v",    "800k"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.insert(args.end(), {"-f", "mpegts"});
  return MakeStreamWithFfmpeg(name, args);
}

std::string Recording() { return H264("bad-clock-h264"); }

int PidOf(const std::uint8_t* packet) { return (packet[1] & 0x1F) << 8 | packet[2]; }

// The PES header at the start of a packet's payload; nullptr when none begins there.
std::uint8_t* PesHeaderOf(std::uint8_t* packet) {
  if ((packet[1] & 0x40) == 0) return nullptr;
  const std::size_t at = (packet[3] & 0x20) != 0 ? 5 + packet[4] : 4;
  return at + 9 <= Packet ? packet + at : nullptr;
}

TBytes Concatenated(const std::vector<std::string>& files) {
  TBytes bytes;
  for (const std::string& file : files) {
    const TBytes more = ReadAll(file);
    bytes.insert(bytes.end(), more.begin(), more.end());
  }
  return bytes;
}

// Each of the recording's video packets given to `edit`.
TBytes EditedVideo(const std::function<void(std::uint8_t*)>& edit) {
  TBytes bytes = ReadAll(Recording());
  for (std::size_t at = 0; at + Packet <= bytes.size(); at += Packet)
    if (PidOf(&bytes[at]) == VideoPid) edit(&bytes[at]);
  return bytes;
}

TBytes Slice(const TBytes& bytes, double from, double to) {
  const auto at = [&](double fraction) {
    return static_cast<std::ptrdiff_t>(static_cast<double>(bytes.size() / Packet) * fraction) *
           static_cast<std::ptrdiff_t>(Packet);
  };
  return {bytes.begin() + at(from), to >= 1 ? bytes.end() : bytes.begin() + at(to)};
}

// The recording with its clock an hour on.
std::string HourLater() { return H264("bad-clock-h264-hour-later", {"-output_ts_offset", "3600"}); }

TBytes NullPackets(std::size_t count) {
  TBytes bytes(count * Packet, 0xFF);
  for (std::size_t at = 0; at < bytes.size(); at += Packet) {
    bytes[at] = 0x47;  // PID 0x1FFF, payload only
    bytes[at + 1] = 0x1F;
    bytes[at + 3] = 0x10;
  }
  return bytes;
}

struct TBadPart {
  const char* What;
  std::function<TBytes()> Earlier;  // a good part that comes before it
  std::function<TBytes()> Bad;
  std::string Why;
};

const std::string Abort = " Der Vorgang wird abgebrochen.";

}  // namespace

TEST(ClockBadInput, APartWhoseClockOrdersNothingIsRefusedByNameWithItsReason) {
  // The recording again on PID 0x200, its clock going on where the first ends.
  const auto pidChanges = [] {
    return Concatenated({Recording(), H264("bad-clock-h264-pid-200", {"-mpegts_start_pid", "0x200",
                                                                      "-output_ts_offset", "4"})});
  };
  const TBadPart cases[] = {
      {"a PMT that names a PID without packets", [] { return ReadAll(Recording()); },
       [] {
         return EditedVideo([](std::uint8_t* p) {  // to PID 0x1F0, which no table names
           p[1] = static_cast<std::uint8_t>((p[1] & 0xE0) | 0x01);
           p[2] = 0xF0;
         });
       },
       "die Videospur PID 0x100, die die PMT nennt, hat keine Pakete"},
      {"PES headers without PTS", [] { return ReadAll(Recording()); },
       [] {
         return EditedVideo([](std::uint8_t* p) {
           if (std::uint8_t* pes = PesHeaderOf(p)) pes[7] &= 0x3F;  // neither PTS nor DTS
         });
       },
       "die Videospur trägt keine Zeitstempel (PTS)"},
      {"a clock that starts again an hour earlier, within a window of the survey",
       [] { return ReadAll(Recording()); },
       [] {
         return Concatenated({HourLater(), Recording()});
       },
       "ihre Zeitstempel (PTS) laufen zurück"},
      {"a clock that ends an hour before it begins", [] { return ReadAll(Recording()); },
       [] {
         // Null packets between the two, as a multiplex stuffs its rate, keep
         // the step out of the windows at the ends.
         TBytes bytes = ReadAll(HourLater());
         const TBytes stuffing = NullPackets(3000), after = ReadAll(Recording());
         bytes.insert(bytes.end(), stuffing.begin(), stuffing.end());
         bytes.insert(bytes.end(), after.begin(), after.end());
         return bytes;
       },
       "ihre Zeitstempel (PTS) laufen zurück"},
      {"a video PID that changes in the middle", [&] { return Slice(pidChanges(), 0, 0.3); },
       [&] { return Slice(pidChanges(), 0.2, 1); },
       "die Videospur wechselt von PID 0x100 zu PID 0x200"},
      {"nothing but null packets", [] { return ReadAll(Recording()); },
       [] { return NullPackets(1000); },
       "keine Programmtabelle (PAT und PMT) nennt eine Videospur"},
      {"random bytes with a sync byte every 188", [] { return ReadAll(Recording()); },
       [] {
         std::mt19937 random(188);
         TBytes bytes(1000 * Packet);
         for (std::size_t at = 0; at < bytes.size(); ++at)
           bytes[at] = at % Packet == 0 ? 0x47 : static_cast<std::uint8_t>(random());
         return bytes;
       },
       "keine Programmtabelle (PAT und PMT) nennt eine Videospur"},
  };
  for (const TBadPart& c : cases) {
    SCOPED_TRACE(c.What);
    TTempDir dir;
    const std::string earlier = dir.Write("earlier.ts", c.Earlier());
    const std::string bad = dir.Write("bad.ts", c.Bad());
    TSession session;
    TRecordingHost addHost, host;
    AddSourceFile(session, earlier, addHost);
    AddSourceFile(session, bad, addHost);
    const std::string addLine =
        "Kein GOP-Timecode, und die Systemuhr ordnet die Datei nicht: " + c.Why + ".";
    EXPECT_NE(std::find(addHost.Lines.begin(), addHost.Lines.end(), addLine), addHost.Lines.end())
        << ::testing::PrintToString(addHost.Lines);
    const TChainCheck check = CheckSources(session.Sources);
    EXPECT_EQ(check.Fault, TChainFault::NoTimecode);
    EXPECT_EQ(session.Sources.at(check.Index).FileName, bad);
    session.TargetFile = dir.File("film.ts");
    EXPECT_EQ(RunJoin(session, host), TJoinOutcome::NotAChain);
    ASSERT_FALSE(host.Lines.empty());
    EXPECT_EQ(
        host.Lines.back(),
        bad + " hat keinen Timecode, und die Systemuhr ordnet sie nicht: " + c.Why + "." + Abort)
        << ::testing::PrintToString(host.Lines);
    EXPECT_FALSE(std::filesystem::exists(session.TargetFile));
  }
}

// The earlier part ends with the later one's first 16 to 2047 bytes: too
// short to prove by its bytes, but an overlap all the same, joined back byte
// for byte with a warning.
// Too short to prove by its bytes, proven by the decode across it.
TEST(ClockBadInput, AnOverlapTooShortToProveByItsBytesIsProvenByTheDecode) {
  const TBytes recording = ReadAll(Recording());
  std::size_t cut = recording.size() / Packet / 2 * Packet;
  while (PidOf(&recording[cut]) != VideoPid) cut += Packet;  // the later part's key starts here
  for (const std::size_t run : {16, 700, 2047}) {
    SCOPED_TRACE(run);
    TTempDir dir;
    const std::string a = dir.Write("a.ts", {recording.begin(), recording.begin() + cut + run});
    const std::string b = dir.Write("b.ts", {recording.begin() + cut, recording.end()});
    TSession session;
    TRecordingHost addHost, host;
    AddSourceFile(session, a, addHost);
    AddSourceFile(session, b, addHost);
    ASSERT_TRUE(CheckSources(session.Sources));
    session.TargetFile = dir.File("film.ts");
    EXPECT_EQ(RunJoin(session, host), TJoinOutcome::Completed)
        << ::testing::PrintToString(host.Lines);
    EXPECT_EQ(ReadAll(session.TargetFile), recording);
  }
}
