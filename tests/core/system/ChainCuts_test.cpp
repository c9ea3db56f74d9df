// Cuts that the chain rules and the survey once refused, though the parts join:
// a part holding one GOP header, a part that ends after the earlier part's
// last header, two parts beginning in one GOP, a recording that passes
// midnight, a transport stream part that begins before its first PAT and PMT.
// Each joins back byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/commands/Commands.h"
#include "core/commands/RunJoin.h"
#include "core/model/Sources.h"
#include "support/MediaMaker.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

using namespace morlint;

namespace {

enum class TMedia { Dvd, LongGops, Midnight, Transport };

std::vector<std::string> Picture(int seconds) {
  const std::string length = std::to_string(seconds);
  return {"-f", "lavfi", "-i",       "testsrc=size=720x576:rate=25:duration=" + length,
          "-f", "lavfi", "-i",       "sine=frequency=440:sample_rate=48000:duration=" + length,
          "-t", length,  "-flags:a", "+bitexact"};
}

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

std::string Make(TMedia media) {
  switch (media) {
    case TMedia::Dvd:
      return MakeStreamWithFfmpeg("chain-dvd", With(Picture(20), {"-target", "pal-dvd"}));
    case TMedia::LongGops:  // GOPs longer than the survey's tail window
      return MakeStreamWithFfmpeg("chain-long-gops",
                                  With(Picture(15), {"-target", "pal-dvd", "-g", "125"}));
    case TMedia::Midnight:  // 23:59:50.00 to 00:00:09.24
      return MakeStreamWithFfmpeg(
          "chain-midnight", With(Picture(20), {"-target", "pal-dvd", "-timecode", "23:59:50:00"}));
    case TMedia::Transport:  // PAT and PMT right before each GOP header, as ffmpeg writes them
      return MakeStreamWithFfmpeg(
          "chain-transport",
          With(Picture(20), {"-c:v", "mpeg2video", "-b:v", "4M", "-c:a", "mp2", "-f", "mpegts"}));
  }
  return {};
}

constexpr int FileStart = -1000;
constexpr int FileEnd = 1000;

// A place in the recording: `Shift` bytes from the GOP header `Header`
// (counted from the end when negative), or from the file's start or end; in
// a transport stream, at the start of the packet that holds that byte when
// `PacketStart`.
struct TEdge {
  int Header;
  std::int64_t Shift = 0;
  bool PacketStart = false;
};

struct TPart {
  TEdge Begin;
  TEdge End;
};

std::uint64_t Place(const TEdge& edge, const std::vector<TGopHeader>& headers, std::uint64_t size) {
  std::int64_t at = 0;
  if (edge.Header == FileEnd) {
    at = static_cast<std::int64_t>(size);
  } else if (edge.Header != FileStart) {
    const int count = static_cast<int>(headers.size());
    at = static_cast<std::int64_t>(
        headers[static_cast<std::size_t>(edge.Header < 0 ? count + edge.Header : edge.Header)]
            .Offset);
  }
  at = std::clamp<std::int64_t>(at + edge.Shift, 0, static_cast<std::int64_t>(size));
  if (edge.PacketStart) at -= at % 188;
  return static_cast<std::uint64_t>(at);
}

}  // namespace

TEST(ChainCuts, PartsTheChainOnceRefusedJoinBackByteForByte) {
  struct TCase {
    const char* What;
    TMedia Media;
    std::vector<TPart> Parts;        // in stream order
    std::vector<std::size_t> Order;  // the order in which they are added
  };
  const TEdge start{FileStart}, end{FileEnd};
  const TCase cases[] = {
      {"the later part holds only the last GOP header",
       TMedia::Dvd,
       {{start, {-1, 5000}}, {{-1, -3000}, end}},
       {1, 0}},
      {"a middle part holds one GOP header",
       TMedia::Dvd,
       {{start, {10, 100}}, {{10, -3000}, {11, -20}}, {{11, -3000}, end}},
       {2, 0, 1}},
      {"a part longer than the survey's tail holds one GOP header",
       TMedia::LongGops,
       // (the third header is its last: the fourth 00 00 01 B8 lies in the sound)
       {{start, {2, 200000}}, {{2, -3000}, end}},
       {0, 1}},
      {"a part ends after the earlier part's last GOP header",
       TMedia::Dvd,
       {{start, {10, 500}}, {{4, -7}, {10, 9000}}, {{10, 2000}, end}},
       {1, 2, 0}},
      {"two parts begin in one GOP", TMedia::Dvd, {{{3, 100}, {20, 0}}, {{3, 500}, end}}, {1, 0}},
      {"an overlap across midnight",
       TMedia::Midnight,
       {{start, {20, 100}}, {{12, -5}, end}},
       {1, 0}},
      {"three parts, the middle one passing midnight",
       TMedia::Midnight,
       {{start, {14, 100}}, {{12, -5}, {18, 3000}}, {{18, -3000}, end}},
       {2, 1, 0}},
      {"the later part begins at midnight's GOP header",
       TMedia::Midnight,
       {{start, {17, 4000}}, {{17, -200}, end}},
       {1, 0}},
      {"a transport stream part begins 20 KB before the earlier one ends, before its PAT",
       TMedia::Transport,
       {{start, {13, 20000}}, {{13, 0, true}, end}},
       {1, 0}},
      {"a transport stream part begins 60 KB before the earlier one ends, before its PAT",
       TMedia::Transport,
       {{start, {20, 60000}}, {{20, 0, true}, end}},
       {0, 1}},
  };
  for (const TCase& c : cases) {
    const std::string original = Make(c.Media);
    const std::vector<TGopHeader> headers = ReadGopHeadersIndependently(original);
    const std::uint64_t size = std::filesystem::file_size(original);
    TTempDir dir;
    std::vector<std::string> parts;
    std::uint64_t from = size, to = 0;
    for (std::size_t k = 0; k < c.Parts.size(); ++k) {
      const std::uint64_t begin = Place(c.Parts[k].Begin, headers, size);
      const std::uint64_t finish = Place(c.Parts[k].End, headers, size);
      parts.push_back(dir.File("part" + std::to_string(k) + ".mpg"));
      CopyRange(original, begin, finish, parts.back());
      from = std::min(from, begin);
      to = std::max(to, finish);
    }
    TSession session;
    TRecordingHost quiet;
    for (std::size_t k : c.Order) AddSourceFile(session, parts[k], quiet);
    for (std::size_t k = 0; k < parts.size(); ++k)
      ASSERT_EQ(session.Sources[k].FileName, parts[k]) << c.What;

    session.TargetFile = dir.File("film.mpg");
    TRecordingHost host;
    EXPECT_EQ(RunJoin(session, host), TJoinOutcome::Completed)
        << c.What << ": " << (host.Lines.empty() ? "" : host.Lines.back());
    if (!std::filesystem::exists(session.TargetFile)) continue;
    const std::string expected = dir.File("expected.mpg");
    CopyRange(original, from, to, expected);
    EXPECT_EQ(Sha256Of(session.TargetFile), Sha256Of(expected)) << c.What;
  }
}

TEST(ChainCuts, APartWithOneTimeCodeWhoseClockRunsBackIsRefusedByItsClock) {
  // The recording's second half before its first, every GOP header with the
  // first one's time code: the time codes cannot order it, and its clock
  // steps back from the one half to the other.
  const std::string original = Make(TMedia::Dvd);
  const std::vector<TGopHeader> headers = ReadGopHeadersIndependently(original);
  const std::vector<std::uint8_t> bytes = ReadAll(original);
  std::vector<std::uint8_t> part(bytes.begin() + static_cast<std::ptrdiff_t>(headers[20].Offset),
                                 bytes.end());
  part.insert(part.end(), bytes.begin(),
              bytes.begin() + static_cast<std::ptrdiff_t>(headers[10].Offset));
  TTempDir dir;
  const std::string one = dir.File("one-timecode.mpg");
  WriteAll(one, part);
  for (const TGopHeader& header : ReadGopHeadersIndependently(one))
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(headers[0].Offset + 4), 4,
                part.begin() + static_cast<std::ptrdiff_t>(header.Offset + 4));
  WriteAll(one, part);
  const std::string earlier = dir.File("earlier.mpg");
  CopyRange(original, 0, headers[15].Offset, earlier);

  TSession session;
  TRecordingHost added;
  AddSourceFile(session, earlier, added);
  AddSourceFile(session, one, added);
  const std::string problem =
      "Kein GOP-Timecode, und die Systemuhr ordnet die Datei nicht: ihre Zeitstempel (PTS) laufen "
      "zurück.";
  EXPECT_NE(std::find(added.Lines.begin(), added.Lines.end(), problem), added.Lines.end());
  EXPECT_EQ(SurveyProblemOf(session.Sources[1]), TSurveyProblem::NoClock);

  session.TargetFile = dir.File("film.mpg");
  TRecordingHost host;
  EXPECT_EQ(RunJoin(session, host), TJoinOutcome::NotAChain);
  EXPECT_EQ(host.Lines.back(),
            one +
                " hat keinen Timecode, und die Systemuhr ordnet sie nicht: ihre "
                "Zeitstempel (PTS) laufen zurück. Der Vorgang wird abgebrochen.");
  EXPECT_FALSE(std::filesystem::exists(session.TargetFile));
}
