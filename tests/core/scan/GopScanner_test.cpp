// The scanner on the cases that decide its behaviour: header decoding,
// overlapping and other start codes, the tail positioning by whole kilobytes,
// the window carried into the tail pass, headers cut by the end of the file,
// failures, and offsets beyond 4 GiB.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/io/Error.h"
#include "core/io/FileIO.h"
#include "core/mpeg/Timecode.h"
#include "core/scan/GopScanner.h"
#include "core/text/TimecodeText.h"
#include "support/LiteralScanner.h"
#include "support/SyntheticStream.h"
#include "support/TempDir.h"
#include "support/TestHost.h"
#include "support/TimecodeText.h"

using namespace morlint;

namespace {

using TBytes = std::vector<std::uint8_t>;

// The four header bytes after 00 00 01 B8 (drop-frame 0, marker 1, flags 0).
TBytes Header(int h, int m, int s, int p) {
  const std::uint32_t v = std::uint32_t(h) << 26 | std::uint32_t(m) << 20 | 1u << 19 |
                          std::uint32_t(s) << 13 | std::uint32_t(p) << 7;
  return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}

TBytes Gop(const TBytes& header) {
  TBytes bytes = {0x00, 0x00, 0x01, 0xB8};
  bytes.insert(bytes.end(), header.begin(), header.end());
  return bytes;
}

TBytes Cat(std::initializer_list<TBytes> parts) {
  TBytes bytes;
  for (const auto& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

TBytes Fill(std::size_t count) { return TBytes(count, 0xFF); }

// `size` bytes of 0xFF (no start code anywhere) with pieces placed at offsets.
TBytes Placed(std::size_t size, std::initializer_list<std::pair<std::size_t, TBytes>> pieces) {
  TBytes bytes = Fill(size);
  for (const auto& [at, piece] : pieces)
    for (std::size_t i = 0; i < piece.size(); ++i) bytes.at(at + i) = piece[i];
  return bytes;
}

const TBytes H1 = {0x04, 0x28, 0x20, 0x80};  // 01:02:01.01
const std::string T1 = "01:02:01.01";
const TBytes H2 = Header(2, 30, 59, 24);
const std::string T2 = "02:30:59.24";
const TBytes H3 = Header(10, 0, 0, 0);
const std::string T3 = "10:00:00.00";

TEST(FormatTimecode, IsElevenCharactersAndTakesValuesAsRead) {
  const std::vector<std::pair<std::array<int, 4>, std::string>> cases = {
      {{1, 2, 3, 4}, "01:02:03.04"},
      {{0, 0, 0, 0}, "00:00:00.00"},
      {{31, 63, 63, 63}, "31:63:63.63"},
      {{23, 59, 59, 29}, "23:59:59.29"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(FormatTimecode({v[0], v[1], v[2], v[3]}), text);
}

struct TSurveyCase {
  std::string Label;
  TBytes Bytes;
  std::string First;
  std::uint64_t FirstPos;
  std::string Last;
  std::uint64_t LastPos;
};

// Surveys the bytes as a file, checks the expected fields, and checks that the
// literal model gives the same entry.
void ExpectSurvey(const TSurveyCase& c) {
  SCOPED_TRACE(c.Label);
  TTempDir dir;
  const std::string path = dir.Write("source.mpg", c.Bytes);
  TRecordingHost host, modelHost;
  TSourceEntry entry, model;
  entry = SurveySource(path, host);
  EXPECT_EQ(entry.FileName, path);
  EXPECT_EQ(FirstTimecodeText(entry), c.First);
  EXPECT_EQ(entry.FirstPos, c.FirstPos);
  EXPECT_EQ(LastTimecodeText(entry), c.Last);
  EXPECT_EQ(entry.LastPos, c.LastPos);
  EXPECT_TRUE(host.Lines.empty());

  model = literal::SurveySource({path, c.Bytes}, modelHost);
  EXPECT_EQ(FirstTimecodeText(model), c.First) << "model";
  EXPECT_EQ(model.FirstPos, c.FirstPos) << "model";
  EXPECT_EQ(LastTimecodeText(model), c.Last) << "model";
  EXPECT_EQ(model.LastPos, c.LastPos) << "model";
}

TEST(MpegSurvey, FindsAndDecodesGopHeaders) {
  const std::vector<TSurveyCase> cases = {
      {"header at offset 0", Gop(H1), T1, 8, T1, 8},
      {"three bytes before the start code", Cat({Fill(3), Gop(H1)}), T1, 11, T1, 11},
      {"other start codes passed over",
       Cat({{0x00, 0x00, 0x01, 0xBA}, Fill(5), {0x00, 0x00, 0x01, 0xE0, 0x07}, Gop(H1)}), T1, 22,
       T1, 22},
      {"GOP start code right after another start code", Cat({{0x00, 0x00, 0x01, 0xBA}, Gop(H1)}),
       T1, 12, T1, 12},
      {"start code overlapping the value byte of the one before",
       Cat({{0x00, 0x00, 0x01, 0x00}, {0x00, 0x01, 0xB8}, H1}), T1, 11, T1, 11},
      {"a long zero run before 01 B8", Cat({TBytes(9, 0x00), {0x01, 0xB8}, H1}), T1, 15, T1, 15},
      {"00 01 B8 is no start code", Cat({{0x00, 0x01, 0xB8}, H2, Gop(H1)}), T1, 15, T1, 15},
      {"fields taken as read, marker 0 and minutes 63", Gop({0xFF, 0xF7, 0xFF, 0xFF}),
       "31:63:63.63", 8, "31:63:63.63", 8},
      {"all header bits zero", Gop({0x00, 0x00, 0x00, 0x00}), "00:00:00.00", 8, "00:00:00.00", 8},
      {"drop-frame flag plays no part", Gop({0x84, 0x28, 0x20, 0x80}), T1, 8, T1, 8},
      {"two GOPs in 100,000 bytes", Placed(100000, {{10, Gop(H1)}, {60000, Gop(H2)}}), T1, 18, T2,
       60008},
      {"last of several wins in the tail pass",
       Placed(100000, {{0, Gop(H1)}, {500, Gop(H2)}, {99000, Gop(H3)}}), T1, 8, T3, 99008},
      {"one GOP under 400,384 bytes: its header is the last too", Placed(400383, {{100, Gop(H1)}}),
       T1, 108, T1, 108},
      {"one GOP in a sought file: its header is the last too", Placed(500000, {{100, Gop(H1)}}), T1,
       108, T1, 108},
      {"start code inside the header bytes is not seen",
       Cat({Gop({0x00, 0x00, 0x01, 0xB8}), H2, Fill(2)}), "00:00:00.03", 8, "00:00:00.03", 8},
      {"header bytes ending in zeros start no code",
       Cat({Gop({0x04, 0x28, 0x00, 0x00}), {0x01, 0xB8}, H2}), "01:02:00.00", 8, "01:02:00.00", 8},
  };
  for (const auto& c : cases) ExpectSurvey(c);
}

TEST(MpegSurvey, EndsOfFilesWithoutAHeader) {
  const std::vector<TSurveyCase> cases = {
      {"empty file", {}, "Kein", 0, "Kein", 0},
      {"no start code: the hunt reads beyond the end", Fill(1000), "", 0, "Kein", 0},
      {"two bytes", {0x00, 0x00}, "", 0, "Kein", 0},
      {"ends right after 00 00 01", Cat({Fill(10), {0x00, 0x00, 0x01}}), "", 0, "Kein", 0},
      {"ends right after the program end code", Cat({Fill(10), {0x00, 0x00, 0x01, 0xB9}}), "Kein",
       0, "Kein", 0},
      {"only other start codes, ending in one",
       Cat({{0x00, 0x00, 0x01, 0xBA}, Fill(3), {0x00, 0x00, 0x01, 0xBB}}), "Kein", 0, "Kein", 0},
      {"last byte B8 without 00 00 01 before it", Cat({Gop(H1), Fill(20), {0xB8}}), T1, 8, T1, 8},
      {"last bytes 01 B8 after one zero", Cat({Gop(H1), Fill(20), {0x00, 0x01, 0xB8}}), T1, 8, T1,
       8},
  };
  for (const auto& c : cases) ExpectSurvey(c);
}

// A GOP header cut off by the end of the file is not recorded: the survey keeps
// what it had before and ends there.
TEST(MpegSurvey, HeadersCutByTheEndAreNotRecorded) {
  for (std::size_t kept = 0; kept < 4; ++kept) {
    const TBytes cut = {0x00, 0x00, 0x01, 0xB8, 0x04, 0x28, 0x20};
    const TBytes tail(cut.begin(), cut.begin() + 4 + kept);
    const std::string k = " (" + std::to_string(kept) + " header bytes)";
    ExpectSurvey({"only header cut" + k, tail, "Kein", 0, "Kein", 0});
    ExpectSurvey({"second header cut" + k, Cat({Gop(H1), Fill(30), tail}), T1, 8, T1, 8});
    ExpectSurvey({"third header cut" + k, Cat({Gop(H1), Fill(30), Gop(H2), tail}), T1, 8, T2, 46});
    // In a large file the tail pass meets the cut header after a seek.
    TBytes large = Placed(500000, {{10, Gop(H1)}, {450000, Gop(H2)}});
    large.insert(large.end(), tail.begin(), tail.end());
    ExpectSurvey({"cut header at the end of a sought file" + k, large, T1, 18, T2, 450008});
    TBytes firstOnly = Placed(500000, {});
    firstOnly.insert(firstOnly.end(), tail.begin(), tail.end());
    ExpectSurvey(
        {"first and only header cut in a sought file" + k, firstOnly, "Kein", 0, "Kein", 0});
  }
}

// Only files of 400,384 bytes or more are sought, to the size in whole kilobytes
// minus 400,000.
TEST(MpegSurvey, TailPositioningByWholeKilobytes) {
  const std::vector<TSurveyCase> cases = {
      {"400,383 bytes: not sought, the header at 383 is met",
       Placed(400383, {{0, Gop(H1)}, {383, Gop(H2)}}), T1, 8, T2, 391},
      {"400,384 bytes: sought to 384, the header at 383 is missed, then met by the wider window",
       Placed(400384, {{0, Gop(H1)}, {383, Gop(H2)}}), T1, 8, T2, 391},
      {"400,384 bytes: sought to 384, the header at 384 is met",
       Placed(400384, {{0, Gop(H1)}, {384, Gop(H2)}}), T1, 8, T2, 392},
      {"401,407 bytes: still sought to 384", Placed(401407, {{0, Gop(H1)}, {384, Gop(H2)}}), T1, 8,
       T2, 392},
      {"401,408 bytes: sought to 1,408, the header at 1,407 is missed, then met by the wider "
       "window",
       Placed(401408, {{0, Gop(H1)}, {1407, Gop(H2)}}), T1, 8, T2, 1415},
      {"401,408 bytes: the header at 1,408 is met", Placed(401408, {{0, Gop(H1)}, {1408, Gop(H2)}}),
       T1, 8, T2, 1416},
      {"first header inside the tail range counts as the last too",
       Placed(400384, {{1000, Gop(H1)}}), T1, 1008, T1, 1008},
      {"a later header in the tail range wins",
       Placed(900000, {{5, Gop(H1)}, {600000, Gop(H2)}, {899000, Gop(H3)}}), T1, 13, T3, 899008},
      {"a header before the tail range is met by the wider window",
       Placed(900000, {{5, Gop(H1)}, {400000, Gop(H2)}}), T1, 13, T2, 400008},
  };
  for (const auto& c : cases) ExpectSurvey(c);
}

// The window is emptied only when the survey begins: what the first pass left
// in it meets the bytes at the seek position.
TEST(MpegSurvey, WindowCarriedIntoTheTailPass) {
  const TBytes end001 = {0x00, 0x00, 0x01};
  const std::size_t size = 400384;  // sought to 384
  const std::vector<TSurveyCase> cases = {
      {"file ends in 00 00 01, B8 at the seek position",
       Placed(size, {{384, Cat({{0xB8}, H1})}, {size - 3, end001}}), "", 0, T1, 389},
      {"file ends in 00 00, 01 B8 at the seek position",
       Placed(size, {{384, Cat({{0x01, 0xB8}, H1})}, {size - 2, {0x00, 0x00}}}), "", 0, T1, 390},
      {"file ends in 00, 00 01 B8 at the seek position",
       Placed(size, {{384, Cat({{0x00, 0x01, 0xB8}, H1})}, {size - 1, {0x00}}}), "", 0, T1, 391},
      {"file ends in one zero, 01 B8 at the seek position is no start code",
       Placed(size, {{384, Cat({{0x01, 0xB8}, H1})}, {size - 1, {0x00}}}), "", 0, "Kein", 0},
      {"file ends in 00 00 01, another start code value at the seek position",
       Placed(size, {{384, Cat({{0xBA}, H1})}, {size - 3, end001}}), "", 0, "Kein", 0},
      {"first GOP found: its window 01 B8 meets 00 B8 at the seek position; the wider window "
       "meets the first header again",
       Placed(size, {{0, Gop(H1)}, {384, {0x00, 0xB8}}}), T1, 8, T1, 8},
      {"file ends after the program end code with value 00",
       Placed(size, {{384, Cat({{0x00, 0x01, 0xB8}, H2})}, {size - 4, {0x00, 0x00, 0x01, 0x00}}}),
       "Kein", 0, T2, 391},
  };
  for (const auto& c : cases) ExpectSurvey(c);
}

// A file that cannot be opened raises with its name and reason; the Add
// command (SurveyPart) keeps that cause in the entry.
TEST(MpegSurvey, SourceThatCannotBeOpenedRaisesWithItsName) {
  TTempDir dir;
  const std::vector<std::pair<std::string, std::errc>> cases = {
      {dir.File("missing.mpg"), std::errc::no_such_file_or_directory},
      {dir.Path(), std::errc::is_a_directory},
  };
  for (const auto& [path, code] : cases) {
    TRecordingHost host;
    try {
      SurveySource(path, host);
      ADD_FAILURE() << path;
    } catch (const TError& e) {
      EXPECT_EQ(e.Code(), code) << path;
      EXPECT_EQ(e.FileName(), path);
    }
    try {
      FindTimecode(path, T1, host);
      ADD_FAILURE() << path;
    } catch (const TError& e) {
      EXPECT_EQ(e.Code(), code) << path;
    }
    EXPECT_TRUE(host.Lines.empty());
  }
}

// A file that opens but whose reads fail: the survey and the search raise the
// read error with the file and the offset, never "nothing found".
TEST(MpegSurvey, ReadErrorsPassOnWithFileAndOffset) {
  for (const bool survey : {true, false}) {
    TRecordingHost host;
    try {
      if (survey)
        SurveySource("/proc/self/mem", host);
      else
        FindTimecode("/proc/self/mem", T1, host);
      ADD_FAILURE() << "no error raised";
    } catch (const TError& e) {
      EXPECT_EQ(e.Code(), std::errc::io_error);
      EXPECT_EQ(e.FileName(), "/proc/self/mem");
      EXPECT_EQ(e.Offset(), 0u);
    }
    EXPECT_TRUE(host.Lines.empty());
  }
}

TEST(MpegSurvey, ReadOnlySourceIsSurveyedAndSearchedLikeAnyOther) {
  TTempDir dir;
  const std::string path = dir.Write("ro.mpg", Placed(100000, {{10, Gop(H1)}, {60000, Gop(H2)}}));
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  TRecordingHost host;
  TSourceEntry entry;
  entry = SurveySource(path, host);
  EXPECT_EQ(FirstTimecodeText(entry), T1);
  EXPECT_EQ(entry.LastPos, 60008u);
  EXPECT_EQ(FindTimecode(path, T2, host), 60009u);
}

struct TSearchCase {
  std::string Label;
  TBytes Bytes;
  std::string Wanted;
  std::uint64_t Result;
  std::vector<std::string> Lines;
};

TEST(MpegSearch, FindsTheFirstMatchAndLogsEveryHeaderMet) {
  const TBytes two = Placed(1000, {{0, Gop(H1)}, {100, Gop(H2)}, {200, Gop(H1)}, {300, Gop(H3)}});
  const TBytes cutEnd = Cat({Gop(H1), Fill(5), {0x00, 0x00, 0x01, 0xB8, 0x10, 0x00, 0x00}});
  const std::vector<TSearchCase> cases = {
      {"header at offset 0 gives 9", Gop(H1), T1, 9, {"Gefunden: " + T1, ""}},
      {"the first of two equal headers", two, T1, 9, {"Gefunden: " + T1, ""}},
      {"a later header",
       two,
       T3,
       309,
       {"Gefunden: " + T1, "Gefunden: " + T2, "Gefunden: " + T1, "Gefunden: " + T3, ""}},
      {"no match: every header logged, result 0",
       two,
       "00:00:00.00",
       0,
       {"Gefunden: " + T1, "Gefunden: " + T2, "Gefunden: " + T1, "Gefunden: " + T3}},
      {"Kein never matches",
       two,
       "Kein",
       0,
       {"Gefunden: " + T1, "Gefunden: " + T2, "Gefunden: " + T1, "Gefunden: " + T3}},
      {"the empty text never matches", Gop(H1), "", 0, {"Gefunden: " + T1}},
      {"compared as texts: pictures differ", Gop(H1), "01:02:01.02", 0, {"Gefunden: " + T1}},
      {"compared as texts: no trimming", Gop(H1), T1 + " ", 0, {"Gefunden: " + T1}},
      {"overlapping start code",
       Cat({{0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0xB8}, H2}),
       T2,
       12,
       {"Gefunden: " + T2, ""}},
      {"cut header is neither logged nor matched", cutEnd, "16:00:00.00", 0, {"Gefunden: " + T1}},
      {"no header at all", Fill(50), T1, 0, {}},
      {"empty file", {}, T1, 0, {}},
      {"header after other start codes",
       Cat({{0x00, 0x00, 0x01, 0xBA}, Fill(9), Gop(H3)}),
       T3,
       22,
       {"Gefunden: " + T3, ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    TTempDir dir;
    const std::string path = dir.Write("source.mpg", c.Bytes);
    TRecordingHost host, modelHost;
    EXPECT_EQ(FindTimecode(path, c.Wanted, host), c.Result);
    EXPECT_EQ(host.Lines, c.Lines);
    EXPECT_EQ(literal::FindTimecode({path, c.Bytes}, c.Wanted, modelHost), c.Result) << "model";
    EXPECT_EQ(modelHost.Lines, c.Lines) << "model";
  }
}

// A part made of nothing but GOP headers: the first 1000 time codes and the
// match are logged, then one line counts those passed over.
TEST(MpegSearch, LogsTheFirstThousandTimecodesAndCountsTheRest) {
  constexpr int Count = 2500;
  TBytes bytes;
  std::vector<std::string> texts;
  for (int i = 0; i < Count; ++i) {
    const TBytes gop = Gop(Header(0, i / 1500 % 60, i / 25 % 60, i % 25));
    bytes.insert(bytes.end(), gop.begin(), gop.end());
    texts.push_back(FormatTimecode({0, i / 1500 % 60, i / 25 % 60, i % 25}));
  }
  auto found = [&texts](int from, int to) {
    std::vector<std::string> lines;
    for (int i = from; i < to; ++i) lines.push_back("Gefunden: " + texts[i]);
    return lines;
  };
  auto then = [](std::vector<std::string> lines, std::initializer_list<std::string> more) {
    lines.insert(lines.end(), more);
    return lines;
  };
  const std::vector<TSearchCase> cases = {
      {"a match among the first thousand", bytes, texts[500], 500 * 8 + 9,
       then(found(0, 501), {""})},
      {"a match further on", bytes, texts[1800], 1800 * 8 + 9,
       then(found(0, 1000),
            {"Gefunden: " + texts[1800], "", "… 800 weitere Timecodes übergangen."})},
      {"no match", bytes, "Kein", 0,
       then(found(0, 1000), {"… 1500 weitere Timecodes übergangen."})},
  };
  TTempDir dir;
  const std::string path = dir.Write("headers.mpg", bytes);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    TRecordingHost host, modelHost;
    EXPECT_EQ(FindTimecode(path, c.Wanted, host), c.Result);
    EXPECT_EQ(host.Lines, c.Lines);
    EXPECT_EQ(literal::FindTimecode({path, c.Bytes}, c.Wanted, modelHost), c.Result) << "model";
    EXPECT_EQ(modelHost.Lines, c.Lines) << "model";
  }
}

// Offsets are 64-bit: a sparse file over 4 GiB with headers near its start, one
// straddling the 4 GiB mark, and one near its end.
TEST(MpegLargeFile, SurveyAndSearchBeyondFourGiB) {
  TTempDir dir;
  const std::string path = dir.File("large.mpg");
  const std::uint64_t fourGiB = std::uint64_t{1} << 32;
  const std::uint64_t size = fourGiB + 5'000'077;
  const std::uint64_t atFour = fourGiB - 4;
  const std::uint64_t atEnd = size - 200'000;
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    auto put = [fd](std::uint64_t at, const TBytes& bytes) {
      ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)),
                static_cast<ssize_t>(bytes.size()));
    };
    put(1000, Gop(H1));
    put(atFour, Gop(H2));
    put(atEnd, Gop(H3));
    ASSERT_EQ(::close(fd), 0);
  }
  TRecordingHost host;
  TSourceEntry entry;
  entry = SurveySource(path, host);
  EXPECT_EQ(FirstTimecodeText(entry), T1);
  EXPECT_EQ(entry.FirstPos, 1008u);
  EXPECT_EQ(LastTimecodeText(entry), T3);
  EXPECT_EQ(entry.LastPos, atEnd + 8);

#ifdef __OPTIMIZE__  // unoptimized sanitizer builds would take minutes over 4 GiB
  // The search passes the 4 GiB mark; the header straddling it ends beyond.
  TRecordingHost search;
  EXPECT_EQ(FindTimecode(path, T2, search), atFour + 9);
  EXPECT_EQ(search.Lines, (std::vector<std::string>{"Gefunden: " + T1, "Gefunden: " + T2, ""}));
#endif
}

}  // namespace

// Each widening scans only the bytes before the window scanned last; a header
// whose start code begins before that window's start is finished past it, one
// that begins at it was the earlier window's. 1,024,000 bytes: the tail window
// starts at 624,000, the first widening at 224,000.
TEST(MpegSurvey, TheWidenedTailTakesTheHeadersThatBeginBeforeTheWindowScanned) {
  constexpr std::size_t Start = 624000;
  const std::vector<TSurveyCase> cases = {
      {"a header that ends before the window",
       Placed(1024000, {{0, Gop(H1)}, {Start - 8, Gop(H2)}}), T1, 8, T2, Start},
      {"its start code's zeros before, 01 B8 in the window",
       Placed(1024000, {{0, Gop(H1)}, {Start - 2, Gop(H2)}}), T1, 8, T2, Start + 6},
      {"its start code before, the time code in the window",
       Placed(1024000, {{0, Gop(H1)}, {Start - 5, Gop(H2)}}), T1, 8, T2, Start + 3},
      {"the later of two headers before the window",
       Placed(1024000, {{0, Gop(H1)}, {300000, Gop(H3)}, {Start - 3, Gop(H2)}}), T1, 8, T2,
       Start + 5},
      {"a header in the first widening's window, none in the second's",
       Placed(1024000, {{0, Gop(H1)}, {224000, Gop(H3)}}), T1, 8, T3, 224008},
      {"none after the first header", Placed(1024000, {{1000, Gop(H1)}}), T1, 1008, T1, 1008},
  };
  for (const auto& c : cases) ExpectSurvey(c);
}

// The widened tail reads about as much as the distance to the last header,
// however large the file, and each byte at most once.
TEST(MpegSurvey, TheWidenedTailReadsOnlyTheEndOfAPart) {
  TTempDir dir;
  struct TCase {
    std::uint64_t Size;
    std::uint64_t LastHeaderBeforeEnd;
  };
  for (const TCase c :
       {TCase{64u << 20, 1000000}, TCase{512u << 20, 1000000}, TCase{512u << 20, 3000000}}) {
    const std::string path = dir.File("part.mpg");
    const std::uint64_t last = c.Size - c.LastHeaderBeforeEnd;
    WriteSparseGopFile(path, c.Size, {{0, "00:00:00.00"}, {last, "00:10:00.00"}});
    TRecordingHost host;
    const std::uint64_t before = TReadFile::TotalBytesRead();
    const TSourceEntry entry = SurveySource(path, host);
    const std::uint64_t read = TReadFile::TotalBytesRead() - before;
    EXPECT_EQ(LastTimecodeText(entry), "00:10:00.00");
    EXPECT_EQ(entry.LastPos, last + 8);
    // The first buffer, then windows of 0.4, 0.8, 1.6 ... MB up to the first beyond the header.
    EXPECT_LT(read, (1u << 20) + 4 * c.LastHeaderBeforeEnd + (1u << 20)) << c.Size;
  }
}

// A part with a single header, 3 MB in: every byte after it is scanned once,
// none before it twice.
TEST(MpegSurvey, TheWidenedTailReadsEachByteOnceAndNothingBeforeTheFirstHeader) {
  TTempDir dir;
  const std::string path = dir.File("part.mpg");
  constexpr std::uint64_t Size = std::uint64_t{256} << 20, First = 3000000;
  WriteSparseGopFile(path, Size, {{First, "00:10:00.00"}});
  TRecordingHost host;
  const std::uint64_t before = TReadFile::TotalBytesRead();
  const TSourceEntry entry = SurveySource(path, host);
  const std::uint64_t read = TReadFile::TotalBytesRead() - before;
  EXPECT_EQ(LastTimecodeText(entry), "00:10:00.00");
  EXPECT_EQ(entry.LastPos, First + 8);
  // The first pass to the header, the rest once, and a buffer past each of the
  // 10 widenings' ends.
  EXPECT_LT(read, Size + 12 * TReadFile::DefaultBufferSize);
  std::printf("a %llu-byte part with one header: %llu bytes read (%.3f times its size)\n",
              static_cast<unsigned long long>(Size), static_cast<unsigned long long>(read),
              static_cast<double>(read) / static_cast<double>(Size));
}
