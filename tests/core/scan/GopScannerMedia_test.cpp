// Real MPEG-2 program streams written by ffmpeg: the survey and the search must
// agree with the GOP headers read independently from the same bytes.

#include <gtest/gtest.h>

#include "core/io/FileSize.h"
#include "core/scan/GopScanner.h"
#include "core/text/TimecodeText.h"
#include "support/MediaMaker.h"
#include "support/TempDir.h"
#include "support/TestHost.h"
#include "support/TimecodeText.h"

using namespace morlint;

namespace {

const std::vector<TStreamRecipe>& Recipes() {
  static const std::vector<TStreamRecipe> recipes = {
      {"scan-pal-svcd", "pal-svcd", 8, ""},
      {"scan-ntsc-svcd", "ntsc-svcd", 8, ""},
      {"scan-pal-svcd-10h", "pal-svcd", 12, "10:00:00:00"},
  };
  return recipes;
}

// Where the survey's tail pass starts reading.
std::uint64_t TailStart(const std::string& path) {
  const std::uint64_t rounded = FileSizeKB(path) * 1024;
  return rounded > 400000 ? rounded - 400000 : 0;
}

void ExpectSurveyMatchesHeaders(const std::string& path) {
  SCOPED_TRACE(path);
  const auto headers = ReadGopHeadersIndependently(path);
  ASSERT_FALSE(headers.empty());
  TRecordingHost host;
  TSourceEntry entry;
  entry = SurveySource(path, host);
  EXPECT_EQ(FirstTimecodeText(entry), headers.front().Timecode);
  EXPECT_EQ(entry.FirstPos, headers.front().Offset + 8);
  const std::uint64_t tail = TailStart(path);
  if (headers.back().Offset >= tail && (tail > 0 || headers.size() > 1)) {
    EXPECT_EQ(LastTimecodeText(entry), headers.back().Timecode);
    EXPECT_EQ(entry.LastPos, headers.back().Offset + 8);
  } else {
    EXPECT_EQ(LastTimecodeText(entry), "Kein");
  }
}

TEST(MpegMedia, FfmpegStreamsHaveTheExpectedGopHeaders) {
  for (const auto& recipe : Recipes()) {
    const std::string path = MakeRealStream(recipe);
    SCOPED_TRACE(path);
    const auto headers = ReadGopHeadersIndependently(path);
    ASSERT_GE(headers.size(), 5u);
    EXPECT_GT(FileSizeBytes(path), 500000u);  // so the tail pass seeks
    EXPECT_NEAR(std::stod(FfprobeDuration(path)), recipe.Seconds, 0.5);
    const std::string firstHour = recipe.Timecode.empty() ? "00" : recipe.Timecode.substr(0, 2);
    EXPECT_EQ(headers.front().Timecode.substr(0, 2), firstHour);
  }
}

TEST(MpegMedia, SurveyAgreesWithTheHeadersFfmpegWrote) {
  for (const auto& recipe : Recipes()) {
    const std::string path = MakeRealStream(recipe);
    ExpectSurveyMatchesHeaders(path);
    const auto headers = ReadGopHeadersIndependently(path);
    ASSERT_GE(headers.size(), 2u);
    EXPECT_GE(headers.back().Offset, TailStart(path)) << "the last header lies in the tail range";
  }
}

TEST(MpegMedia, EverySeamSearchFindsItsHeader) {
  for (const auto& recipe : Recipes()) {
    const std::string path = MakeRealStream(recipe);
    SCOPED_TRACE(path);
    const auto headers = ReadGopHeadersIndependently(path);
    std::vector<std::string> lines;
    for (const auto& header : headers) {
      lines.push_back("Gefunden: " + header.Timecode);
      TRecordingHost host;
      EXPECT_EQ(FindTimecode(path, header.Timecode, host), header.Offset + 9);
      std::vector<std::string> expected = lines;
      expected.push_back("");
      EXPECT_EQ(host.Lines, expected);
    }
    TRecordingHost none;
    EXPECT_EQ(FindTimecode(path, "Kein", none), 0u);
    EXPECT_EQ(none.Lines, lines);
  }
}

// Parts cut out of a real stream at odd offsets, as overlapping parts of one
// recording would be: each part's survey and seams agree with its own headers.
TEST(MpegMedia, PartsCutFromAStreamAreReadRight) {
  const std::string path = MakeRealStream(Recipes()[2]);
  const std::uint64_t size = FileSizeBytes(path);
  TTempDir dir;
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges = {
      {0, size * 2 / 3 + 13}, {size / 3 + 7, size}, {size / 4 + 1, size * 3 / 4 + 1}, {5, 400384}};
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const std::string part = dir.File("part" + std::to_string(i) + ".mpg");
    CopyRange(path, ranges[i].first, ranges[i].second, part);
    ASSERT_EQ(FileSizeBytes(part), ranges[i].second - ranges[i].first);
    ExpectSurveyMatchesHeaders(part);
  }
  // The seam between parts 0 and 1: part 0's last header found in part 1.
  TRecordingHost host;
  TSourceEntry first;
  first = SurveySource(dir.File("part0.mpg"), host);
  const std::uint64_t seam = FindTimecode(dir.File("part1.mpg"), LastTimecodeText(first), host);
  EXPECT_EQ(seam + ranges[1].first, first.LastPos + 1);

  const std::string whole = dir.File("whole.mpg");
  CopyRange(path, 0, size, whole);
  EXPECT_EQ(Sha256Of(whole), Sha256Of(path));
  EXPECT_EQ(Sha256Of(whole).size(), 64u);
}

}  // namespace
