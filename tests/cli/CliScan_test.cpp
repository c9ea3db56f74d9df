// morlint-cli survey and find on small made-up files and a real stream.

#include <gtest/gtest.h>

#include "core/scan/GopScanner.h"
#include "core/text/TimecodeText.h"
#include "support/CliRunner.h"
#include "support/MediaMaker.h"
#include "support/TempDir.h"
#include "support/TestHost.h"
#include "support/TimecodeText.h"

using namespace morlint;

namespace {

using TBytes = std::vector<std::uint8_t>;

// Two GOP headers are placed among 100000 bytes of 0xFF, at offsets 10 and 60000. Survey reports
// 18 and 60008, each offset plus the 8 header bytes.
TBytes TwoGops() {
  TBytes bytes(100000, 0xFF);
  const TBytes first = {0x00, 0x00, 0x01, 0xB8, 0x04, 0x28, 0x20, 0x80};   // 01:02:01.01
  const TBytes second = {0x00, 0x00, 0x01, 0xB8, 0x08, 0x48, 0x40, 0x00};  // 02:04:02.00
  std::copy(first.begin(), first.end(), bytes.begin() + 10);
  std::copy(second.begin(), second.end(), bytes.begin() + 60000);
  return bytes;
}

// Builds the expected survey line from the library's own SurveySource, so the real stream's line
// need not be written out: tab-separated fields and a closing newline.
std::string SurveyLine(const std::string& path) {
  TRecordingHost host;
  TSourceEntry e;
  e = SurveySource(path, host);
  return e.FileName + "\t" + FirstTimecodeText(e) + "\t" + std::to_string(e.FirstPos) + "\t" +
         LastTimecodeText(e) + "\t" + std::to_string(e.LastPos) + "\n";
}

TEST(CliSurvey, OneTabSeparatedLinePerFile) {
  TTempDir dir;
  const std::string two = dir.Write("two.mpg", TwoGops());
  const std::string empty = dir.Write("empty.mpg", {});
  const std::string none = dir.Write("none.mpg", TBytes(50, 0xFF));
  const std::string missing = dir.File("missing.mpg");
  const std::string real = MakeRealStream({"scan-pal-svcd", "pal-svcd", 8, ""});

  // Empty and header-less files give '-' and 0 for both ends. A missing file or a folder gives the
  // same line plus a German reason on standard error, and any such failure makes the exit code 1.
  const TCliResult r = RunCli({"survey", two, empty, none, missing, dir.Path(), real});
  // A file that is not there or cannot be read keeps its line; why goes to standard error.
  EXPECT_EQ(r.ExitCode, 1) << r.Err;
  EXPECT_EQ(r.Out, two + "\t01:02:01.01\t18\t02:04:02.00\t60008\n" + empty + "\t-\t0\t-\t0\n" +
                       none + "\t-\t0\t-\t0\n" + missing + "\t-\t0\t-\t0\n" + dir.Path() +
                       "\t-\t0\t-\t0\n" + SurveyLine(real));
  EXPECT_EQ(r.Err, "morlint-cli: " + missing + ": Datei nicht gefunden\n" +
                       "morlint-cli: " + dir.Path() + ": Das ist ein Ordner\n");
  // Without the missing file and the folder, the same files exit 0 and print nothing to standard
  // error, so empty or header-less files count as no failure.
  const TCliResult readable = RunCli({"survey", two, empty, none, real});
  EXPECT_EQ(readable.ExitCode, 0);
  EXPECT_EQ(readable.Err, "");
}

TEST(CliSurvey, AReadErrorIsReportedWithTheFileAndItsReason) {
  TTempDir dir;
  const std::string two = dir.Write("two.mpg", TwoGops());
  // The test relies on a read of /proc/self/mem from its start failing. The message names the byte
  // where the read failed.
  const TCliResult r = RunCli({"survey", two, "/proc/self/mem"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Out, two + "\t01:02:01.01\t18\t02:04:02.00\t60008\n/proc/self/mem\t-\t0\t-\t0\n");
  EXPECT_EQ(r.Err,
            "morlint-cli: /proc/self/mem: Ein-/Ausgabefehler des Datenträgers (bei Byte 0)\n");
}

struct TFindCase {
  std::string Label;
  std::string Wanted;
  int ExitCode;
  std::string Out;
};

TEST(CliFind, PrintsTheLogThenTheResult) {
  TTempDir dir;
  const std::string two = dir.Write("two.mpg", TwoGops());
  // With -v each header passed is logged as Gefunden. A hit then prints a blank line and its
  // position, offset + 9, as in 10 + 9 = 19. A miss prints 0 with no blank line and exits 1.
  const std::vector<TFindCase> cases = {
      {"first header", "01:02:01.01", 0, "Gefunden: 01:02:01.01\n\n19\n"},
      {"second header", "02:04:02.00", 0,
       "Gefunden: 01:02:01.01\nGefunden: 02:04:02.00\n\n60009\n"},
      {"absent time code", "00:00:00.00", 1, "Gefunden: 01:02:01.01\nGefunden: 02:04:02.00\n0\n"},

  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    const TCliResult r = RunCli({"find", "-v", two, c.Wanted});
    EXPECT_EQ(r.ExitCode, c.ExitCode);
    EXPECT_EQ(r.Out, c.Out);
    EXPECT_EQ(r.Err, "");
  }
  // A file that can't be opened prints 0 on standard output and its reason on standard error, and
  // exits 1, like a miss.
  const TCliResult missing = RunCli({"find", dir.File("missing.mpg"), "01:02:01.01"});
  EXPECT_EQ(missing.ExitCode, 1);
  EXPECT_EQ(missing.Out, "0\n");
  EXPECT_EQ(missing.Err, "morlint-cli: " + dir.File("missing.mpg") + ": Datei nicht gefunden\n");
  const TCliResult folder = RunCli({"find", dir.Path(), "01:02:01.01"});
  EXPECT_EQ(folder.ExitCode, 1);
  EXPECT_EQ(folder.Out, "0\n");
  EXPECT_EQ(folder.Err, "morlint-cli: " + dir.Path() + ": Das ist ein Ordner\n");
  const TCliResult failing = RunCli({"find", "/proc/self/mem", "01:02:01.01"});
  EXPECT_EQ(failing.ExitCode, 1);
  EXPECT_EQ(failing.Out, "0\n");
  EXPECT_EQ(failing.Err,
            "morlint-cli: /proc/self/mem: Ein-/Ausgabefehler des Datenträgers (bei Byte 0)\n");
}

// A part of nothing but GOP headers: the tool prints what the search logs,
// the first 1000 time codes and the count of the rest.
TEST(CliFind, PrintsTheFirstThousandTimecodesAndCountsTheRest) {
  TTempDir dir;
  TBytes bytes;
  // Each of the 1500 headers takes its bits from i, packed big-endian into the four bytes after 00
  // 00 01 B8, so every header is 8 bytes long.
  for (int i = 0; i < 1500; ++i) {
    const std::uint32_t bits = std::uint32_t(i / 1500 % 60) << 20 | 1u << 19 |
                               std::uint32_t(i / 25 % 60) << 13 | std::uint32_t(i % 25) << 7;
    const TBytes gop = {0x00,
                        0x00,
                        0x01,
                        0xB8,
                        std::uint8_t(bits >> 24),
                        std::uint8_t(bits >> 16),
                        std::uint8_t(bits >> 8),
                        std::uint8_t(bits)};
    bytes.insert(bytes.end(), gop.begin(), gop.end());
  }
  const std::string path = dir.Write("headers.mpg", bytes);
  TRecordingHost host;
  // The library search is run first to get the log the tool must reproduce. Its last line must
  // report 500 skipped time codes: 1500 less the first 1000 printed.
  ASSERT_EQ(FindTimecode(path, "Kein", host), 0u);
  ASSERT_EQ(host.Lines.back(), "… 500 weitere Timecodes übergangen.");
  std::string expected;
  for (const std::string& line : host.Lines) expected += line + "\n";
  // A time code none of the headers holds, so the tool prints the same log, then 0, and exits 1.
  const TCliResult r = RunCli({"find", "-v", path, "23:00:00.00"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Out, expected + "0\n");
}

TEST(CliFind, FindsTheLastHeaderOfARealStream) {
  const std::string real = MakeRealStream({"scan-pal-svcd-10h", "pal-svcd", 12, "10:00:00:00"});
  // The headers are read by separate test code, so the expected log doesn't come from the scanner
  // under test.
  const auto headers = ReadGopHeadersIndependently(real);
  ASSERT_FALSE(headers.empty());
  const TCliResult r = RunCli({"find", "-v", real, headers.back().Timecode});
  EXPECT_EQ(r.ExitCode, 0);
  std::string expected;
  for (const auto& h : headers) expected += "Gefunden: " + h.Timecode + "\n";
  // Characters, not "\n": GCC 12 warns falsely on a literal + a string (GCC bug 105651).
  expected += '\n' + std::to_string(headers.back().Offset + 9) + '\n';
  EXPECT_EQ(r.Out, expected);
}

}  // namespace
