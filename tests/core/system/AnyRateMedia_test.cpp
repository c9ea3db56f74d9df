// Real streams at DVD and HD rates and with long GOPs, whose parts often end
// far more than 400,000 bytes after their last GOP header: cut with overlaps
// and given in shuffled order, every join gives the stream back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/commands/Commands.h"
#include "core/commands/RunJoin.h"
#include "core/io/FileSize.h"
#include "core/seams/SeamProof.h"
#include "support/MediaMaker.h"
#include "support/RateStreams.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

using namespace morlint;

namespace {

// Cuts [0, cut + overlap) and [cut, end), joins them with part 2 added first
// and returns the outcome; `same` tells whether the film came back whole.
TJoinOutcome JoinCut(const std::string& stream, std::uint64_t cut, std::uint64_t overlap,
                     bool& same, std::vector<std::string>& log) {
  TTempDir dir;
  const std::uint64_t size = FileSizeBytes(stream);
  const std::string a = dir.File("teil1.mpg"), b = dir.File("teil2.mpg");
  CopyRange(stream, 0, std::min(size, cut + overlap), a);
  CopyRange(stream, cut, size, b);
  TSession session;
  TRecordingHost quiet;
  AddSourceFile(session, b, quiet);
  AddSourceFile(session, a, quiet);
  session.TargetFile = dir.File("film.mpg");
  TRecordingHost host;
  const TJoinOutcome outcome =
      CheckSources(session.Sources) ? RunJoin(session, host) : TJoinOutcome::SeamNotFound;
  log = host.Lines;
  same = outcome == TJoinOutcome::Completed && Sha256Of(session.TargetFile) == Sha256Of(stream);
  return outcome;
}

void ExpectCutsJoinBack(const std::string& stream, double seconds,
                        const std::vector<std::uint64_t>& cuts) {
  const std::uint64_t size = FileSizeBytes(stream);
  const std::uint64_t overlap = static_cast<std::uint64_t>(size / seconds * 3);  // 3 s
  for (const std::uint64_t cut : cuts) {
    bool same = false;
    std::vector<std::string> log;
    EXPECT_EQ(JoinCut(stream, cut, overlap, same, log), TJoinOutcome::Completed) << cut;
    EXPECT_TRUE(same) << stream << " cut at " << cut;
  }
}

std::vector<std::uint64_t> Fractions(const std::string& stream, std::vector<double> at) {
  std::vector<std::uint64_t> cuts;
  for (const double f : at) cuts.push_back(static_cast<std::uint64_t>(FileSizeBytes(stream) * f));
  return cuts;
}

}  // namespace

TEST(AnyRate, DvdRateCutsJoinBackByteForByte) {
  const std::string stream = DvdStream();
  ExpectCutsJoinBack(stream, DvdStreamSeconds, Fractions(stream, DvdCutFractions));
}

TEST(AnyRate, HdRateCutsJoinBackByteForByte) {
  const std::string stream = HdStream();
  ExpectCutsJoinBack(stream, HdStreamSeconds, Fractions(stream, HdCutFractions));
  // Also where the first part ends 700,000 bytes after its last header, beyond
  // the survey's 400,000-byte tail window.
  const std::vector<TGopHeader> gops = ReadGopHeadersIndependently(stream);
  ASSERT_GE(gops.size(), 14u);
  const auto overlap = static_cast<std::uint64_t>(FileSizeBytes(stream) / HdStreamSeconds * 3);
  std::vector<std::uint64_t> cuts;
  for (const std::size_t k : {8u, 12u}) {
    ASSERT_GT(gops[k + 1].Offset, gops[k].Offset + 700000);  // header k is A's last
    ASSERT_GT(gops[k].Offset + 700000, overlap);
    cuts.push_back(gops[k].Offset + 700000 - overlap);
  }
  ExpectCutsJoinBack(stream, HdStreamSeconds, cuts);
}

TEST(AnyRate, LongGopCutsJoinBackByteForByte) {
  // A 3 s overlap holds one of the headers every 10 s only when cut around it.
  const std::string stream = LongGopStream();
  const std::vector<TGopHeader> gops = ReadGopHeadersIndependently(stream);
  ASSERT_GE(gops.size(), 3u);
  const std::uint64_t overlap = FileSizeBytes(stream) / 20 * 3;
  std::vector<std::uint64_t> cuts;
  for (const double f : {0.2, 0.8})
    cuts.push_back(gops[1].Offset - static_cast<std::uint64_t>(overlap * f));
  ExpectCutsJoinBack(stream, LongGopStreamSeconds, cuts);
}

TEST(AnyRate, PartsOfTwoFilmsWithOverlappingTimecodesJoinWithAWarning) {
  const std::string film = DvdStream();
  const std::string other = OtherDvdStream();
  TTempDir dir;
  const std::uint64_t cut = FileSizeBytes(film) / 2;
  const std::string a = dir.File("teil1.mpg"), b = dir.File("teil2.mpg");
  CopyRange(film, 0, cut + 1500000, a);
  CopyRange(other, cut, FileSizeBytes(other), b);
  TSession session;
  TRecordingHost quiet;
  AddSourceFile(session, a, quiet);
  AddSourceFile(session, b, quiet);
  ASSERT_TRUE(CheckSources(session.Sources));
  session.TargetFile = dir.File("film.mpg");
  TRecordingHost host;
  EXPECT_EQ(RunJoin(session, host), TJoinOutcome::CompletedUnproven);
  // The headers' time codes and the picture headers after them agree, little else.
  const std::string warning =
      "Warnung: Die Naht zwischen " + a + " und " + b + " ist nicht bewiesen: sie stimmen nur in ";
  const auto line = std::find_if(host.Lines.begin(), host.Lines.end(),
                                 [&](const std::string& l) { return l.rfind(warning, 0) == 0; });
  ASSERT_NE(line, host.Lines.end());
  EXPECT_TRUE(line->ends_with(" Byte überein.")) << *line;
  EXPECT_LT(std::stoull(line->substr(warning.size())), MinProvenBytes) << *line;
  std::printf("%s\n", line->c_str());
}
