// The tool as scripts and terminals use it: a brief log by default, -v and
// -q, refusals on standard error, --json parsed back, --progress lines.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "CliKit.h"
#include "support/CliRunner.h"
#include "support/MediaMaker.h"

using namespace morlint;

namespace {

// Runs python3 on `json` with `check`, a Python expression over `d` (the
// parsed object) that must be true; the exit status of python3.
int PythonCheck(const TTempDir& dir, const std::string& json, const std::string& check) {
  // Writes the JSON to a file and a script that loads it as UTF-8, evaluates check as ok, prints
  // the object when ok is false, and exits 0 or 1. A return of 0 from std::system means the check
  // held.
  const std::string file = dir.Write("out.json", {json.begin(), json.end()});
  const std::string script = dir.File("check.py");
  std::ofstream(script) << "import json,sys\nd=json.load(open(sys.argv[1],encoding='utf-8'))\n"
                        << "ok=" << check
                        << "\nprint(d if not ok else '')\nsys.exit(0 if ok else 1)\n";
  return std::system(("python3 " + script + " " + file).c_str());
}

}  // namespace

TEST(CliScripting, ATwoPartJoinIsBriefByDefaultWholeWithVerboseSilentWithQuiet) {
  TParts p;
  const TCliResult brief = RunCli({"join", "-o", p.Dir.File("f1"), p.A, p.B});
  ASSERT_EQ(brief.ExitCode, 0) << brief.Err;
  EXPECT_EQ(brief.Err, "");
  const auto lines = Lines(brief.Out);
  // A loose bound on the brief log first; the next assertion pins the exact three lines.
  EXPECT_LE(lines.size(), 10u) << brief.Out;
  // The seam's verdict, the result and the size.
  ASSERT_EQ(lines.size(), 3u) << brief.Out;
  // A ends at 900000 and B begins at 700000, so the two parts share 200000 raw bytes.
  EXPECT_EQ(lines[0], "Überlappung geprüft: 199992 Byte stimmen überein.");
  EXPECT_FALSE(HasLine(brief, "Quelldatei: " + p.A));
  EXPECT_TRUE(HasLine(brief, "Kopieren abgeschlossen."));
  // The size is given in whole kB, the file size divided by 1024 and truncated.
  EXPECT_EQ(lines.back(), "Größe der erstellten Datei: " +
                              std::to_string(std::filesystem::file_size(p.Dir.File("f1")) / 1024) +
                              " kB");

  const TCliResult verbose = RunCli({"join", "-v", "-o", p.Dir.File("f2"), p.A, p.B});
  ASSERT_EQ(verbose.ExitCode, 0);
  EXPECT_TRUE(HasLine(verbose, "Quelldatei: " + p.A));
  EXPECT_TRUE(HasLine(verbose, "Kopiert werden:"));
  // -v must add lines, among them each source file and the copy plan.
  EXPECT_GT(Lines(verbose.Out).size(), lines.size());

  // --quiet leaves both standard output and standard error empty on success.
  const TCliResult quiet = RunCli({"join", "--quiet", "-o", p.Dir.File("f3"), p.A, p.B});
  EXPECT_EQ(quiet.ExitCode, 0);
  EXPECT_EQ(quiet.Out, "");
  EXPECT_EQ(quiet.Err, "");
}

// Every refusal names the part and the reason on standard error, -q or not.
TEST(CliScripting, RefusalsReachStandardErrorWithThePart) {
  TParts p;
  // late begins at 1000000, after A's end at 900000. The missing 100000 bytes, at 50000 bytes per
  // one-second GOP, give the expected "etwa 2,0 Sekunden".
  const std::string late = p.Part("late.mpg", 1000000, p.Whole.size());
  const std::string other = p.Dir.Write(
      "other.mpg", MakeGopStream(100000, {{0, "00:01:15.00"}, {60000, "00:02:00.00"}}, 8));
  struct TCase {
    const char* What;
    std::vector<std::string> Args;
    std::string Err;
  };
  // A's last time code is 00:01:17.00 because its last whole header, i = 17, sits at 17 × 50000 +
  // 123 = 850123, below 900000.
  const TCase cases[] = {
      {"gap",
       {"-o", p.Dir.File("f"), p.A, late},
       "morlint-cli: Zwischen " + p.A + " und " + late + " fehlt ein Stück: etwa 2,0 Sekunden.\n"},
      {"seam not found",
       {"-o", p.Dir.File("f"), p.A, other},
       "morlint-cli: " + other + " enthält den letzten Timecode 00:01:17.00 von " + p.A +
           " nicht.\n"},
      {"target is a source",
       {"-o", p.A, p.A, p.B},
       "morlint-cli: Die Zieldatei ist eine der Quelldateien.\n"},
  };
  // Each refusal runs under -v, -q and --verbose. Standard error must be identical in all three,
  // and -q must also leave standard output empty.
  for (const TCase& c : cases)
    for (const char* verbosity : {"-v", "-q", "--verbose"}) {
      SCOPED_TRACE(std::string(c.What) + " " + verbosity);
      std::vector<std::string> args = {"join", verbosity};
      args.insert(args.end(), c.Args.begin(), c.Args.end());
      const TCliResult r = RunCli(args);
      EXPECT_EQ(r.ExitCode, 1);
      EXPECT_EQ(r.Err, c.Err);
      if (std::string(verbosity) == "-q") {
        EXPECT_EQ(r.Out, "");
      }
    }
}

TEST(CliScripting, AUsageErrorIsOneLineAndTheWayToTheHelp) {
  // Unknown commands and options, invalid time codes, an unusable progress path and incomplete
  // command lines must all exit 2, with two lines on standard error and nothing on standard
  // output, --json included.
  const std::vector<std::vector<std::string>> cases = {
      {"frobnicate"},
      {"join", "--frobnicate", "-o", "x", "a.mpg"},
      {"find", "a.mpg", "00:09:99.00"},
      {"find", "a.mpg", "Kein"},
      {"survey", "--progress=/no/such/folder/p", "a.mpg"},
      // --json prints no object for a command line it could not take.
      {"find", "--json", "a.mpg", "00:09:99.00"},
      {"join", "--json", "-o"},
      {"survey", "--json"}};
  for (const auto& args : cases) {
    const TCliResult r = RunCli(args);
    EXPECT_EQ(r.ExitCode, 2) << args[0];
    const auto lines = Lines(r.Err);
    ASSERT_EQ(lines.size(), 2u) << r.Err;
    EXPECT_TRUE(lines[0].starts_with("morlint-cli: "));
    EXPECT_EQ(lines[1], "„morlint-cli --help“ zeigt die Hilfe.");
    EXPECT_EQ(r.Out, "");
  }
  // -V prints the tool's name and MORLINT_VERSION and exits 0.
  const TCliResult version = RunCli({"-V"});
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.Out, std::string("morlint-cli ") + MORLINT_VERSION + "\n");
}

TEST(CliScripting, FindPrintsItsNumberAloneAndQuietNothing) {
  TParts p;
  const TCliResult r = RunCli({"find", p.A, "00:01:02.00"});
  EXPECT_EQ(r.ExitCode, 0);
  // 00:01:02.00 is the GOP with i = 2, at 2 × 50000 + 123 = 100123; the printed position is that
  // plus 9, 100132.
  EXPECT_EQ(r.Out, std::to_string(2 * 50000 + 123 + 8 + 1) + "\n");
  struct TCase {
    std::vector<std::string> Args;
    int ExitCode;
  };
  // -q suppresses the number for a hit and a miss alike; only the exit code, 0 or 1, tells them
  // apart.
  for (const TCase& c :
       {TCase{{"find", "-q", p.A, "00:01:02.00"}, 0}, TCase{{"find", "-q", p.A, "00:00:02.00"}, 1},
        TCase{{"survey", "-q", p.A, p.B}, 0}}) {
    const TCliResult quiet = RunCli(c.Args);
    EXPECT_EQ(quiet.ExitCode, c.ExitCode) << c.Args[0];
    EXPECT_EQ(quiet.Out, "") << c.Args[0];
    EXPECT_EQ(quiet.Err, "") << c.Args[0];
  }
}

TEST(CliScripting, JsonOfTheJoinParsesAndHoldsItsValues) {
  TParts p;
  const std::string target = p.Dir.File("film.mpg");
  // The parts are given as B, A, but the check expects them listed A, B in the JSON.
  const TCliResult r = RunCli({"join", "--json", "-o", target, p.B, p.A});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  const std::string size = std::to_string(std::filesystem::file_size(target));
  // first_position 131 is A's first header at 123 plus 8; the expected written_bytes is the
  // target's size on disk.
  EXPECT_EQ(
      PythonCheck(p.Dir, r.Out,
                  "d['schema_version']==1 and d['command']=='join'"
                  " and [x['path'] for x in d['parts']]==['" +
                      p.A + "','" + p.B +
                      "']"
                      " and d['parts'][0]['first_timecode']=={'hours':0,'minutes':1,"
                      "'seconds':0,'pictures':0,'drop_frame':False}"
                      " and d['parts'][0]['first_position']==131"
                      " and d['parts'][0]['first_pts_90khz'] is None"
                      " and len(d['seams'])==1 and d['seams'][0]['proof']=='proven'"
                      " and d['seams'][0]['kind']=='overlap_at_gop_header'"
                      " and d['seams'][0]['bytes_dropped']>0"
                      " and len(d['plan'])==2 and d['written_bytes']==" +
                      size + " and d['outcome']=={'key':'completed','exit_code':0,'messages':[]}"),
      0)
      << r.Out;

  // A refusal is in the object and on standard error; a name that is not UTF-8 keeps its bytes.
  const std::string odd = p.Part("gap\xff\x01.mpg", 1000000, p.Whole.size());
  // A gap refusal still prints a full object; for the odd name, path_hex must end with its bytes
  // in hex and path must hold their escaped form.
  const TCliResult gap = RunCli({"join", "--json", "-o", target + "2", p.A, odd});
  EXPECT_EQ(gap.ExitCode, 1);
  ASSERT_EQ(Lines(gap.Err).size(), 1u);
  // A gap gives the outcome gap with exit 1, a seam of kind gap and an empty plan.
  EXPECT_EQ(PythonCheck(p.Dir, gap.Out,
                        "d['outcome']['key']=='gap' and d['outcome']['exit_code']==1"
                        " and 'fehlt ein Stück' in d['outcome']['messages'][0]"
                        " and d['seams'][0]['kind']=='gap' and d['plan']==[]"
                        " and d['parts'][1]['path_hex'].endswith('ff012e6d7067')"
                        " and '\\ufffd\\u0001' in d['parts'][1]['path']"),
            0)
      << gap.Out;
}

TEST(CliScripting, JsonOfTheSurveyParses) {
  TParts p;
  const std::string missing = p.Dir.File("missing.mpg");
  // The missing file still gets an entry, status failed with an error and no time codes. A's last
  // time code has seconds 17, from its last header, i = 17.
  const TCliResult r = RunCli({"survey", "--json", p.A, missing});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Err, "morlint-cli: " + missing + ": Datei nicht gefunden\n");
  EXPECT_EQ(PythonCheck(p.Dir, r.Out,
                        "d['schema_version']==1 and d['command']=='survey' and len(d['parts'])==2"
                        " and d['parts'][0]['last_timecode']['seconds']==17"
                        " and d['parts'][0]['container']=='elementary_stream'"
                        " and d['parts'][1]['status']=='failed' and d['parts'][1]['error']"
                        " and d['parts'][1]['first_timecode'] is None"),
            0)
      << r.Out;
}

TEST(CliScripting, ProgressLinesGoToStandardErrorOrTheirFile) {
  TParts p;
  const TCliResult r = RunCli({"join", "-q", "--progress", "-o", p.Dir.File("f"), p.A, p.B});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const auto lines = Lines(r.Err);
  ASSERT_FALSE(lines.empty());
  const std::string total = std::to_string(p.Whole.size() - 700000 + 900000);
  // Quiet mode still emits progress: key=value lines on standard error, one copy line reaching
  // percent=100, and a last line with the outcome.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.starts_with("progress=copy done_bytes=") && l.ends_with(" percent=100");
  })) << r.Err;
  EXPECT_EQ(lines.back(), "progress=end outcome=completed");

  const std::string file = p.Dir.File("progress.txt");
  // With a file named, the progress lines go there and standard error stays empty.
  const TCliResult toFile = RunCli({"join", "--progress=" + file, "-o", p.Dir.File("g"), p.A, p.B});
  ASSERT_EQ(toFile.ExitCode, 0);
  EXPECT_EQ(toFile.Err, "");
  const auto bytes = ReadAll(file);
  const auto written = Lines(std::string(bytes.begin(), bytes.end()));
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.back(), "progress=end outcome=completed");
}

// A transport stream without GOP time codes is ordered by its clock: no time
// codes, its clock values in 90 kHz ticks.
TEST(CliScripting, JsonOfATransportStreamGivesItsClock) {
  // Three seconds of H.264 at 25 pictures per second carry no GOP time codes. The check allows 2
  // to 3 s of clock between the first and last values, 180000 to 270000 ticks.
  const std::string ts = MakeStreamWithFfmpeg(
      "json-h264", {"-f", "lavfi", "-i", "testsrc=size=320x180:rate=25:duration=3", "-c:v",
                    "libx264", "-preset", "veryfast", "-g", "25", "-f", "mpegts"});
  TTempDir dir;
  const TCliResult r = RunCli({"survey", "--json", ts});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(PythonCheck(dir, r.Out,
                        "d['parts'][0]['container']=='transport_stream'"
                        " and d['parts'][0]['first_timecode'] is None"
                        " and d['parts'][0]['last_pts_90khz']-d['parts'][0]['first_pts_90khz']"
                        " in range(2*90000, 3*90000+1)"),
            0)
      << r.Out;
}

TEST(CliScripting, JsonOfFindParsesWithThePositionOrWhyThereIsNone) {
  TParts p;
  const std::string missing = p.Dir.File("missing.mpg");
  struct TCase {
    std::vector<std::string> Args;
    int ExitCode;
    std::string Check;
    std::string Err;
  };
  // A hit, a miss and a missing file; only the missing file writes to standard error, and all
  // three print an object with found, position and error.
  const TCase cases[] = {
      {{"find", "--json", p.A, "00:01:02.00"},
       0,
       "d['schema_version']==1 and d['command']=='find' and d['path']=='" + p.A +
           "' and d['timecode']=={'hours':0,'minutes':1,'seconds':2,'pictures':0,"
           "'drop_frame':False} and d['found'] and d['position']==" +
           std::to_string(2 * 50000 + 123 + 8 + 1) +
           " and d['error'] is None and d['exit_code']==0",
       ""},
      {{"find", "--json", p.A, "00:00:02.00"},
       1,
       "not d['found'] and d['position'] is None and d['error'] is None and d['exit_code']==1",
       ""},
      {{"find", "--json", missing, "00:00:02.00"},
       1,
       "not d['found'] and d['position'] is None and 'nicht gefunden' in d['error']"
       " and d['exit_code']==1",
       "morlint-cli: " + missing + ": Datei nicht gefunden\n"},
  };
  for (const TCase& c : cases) {
    // Args[2] and Args[3] are the path and the time code, after find and --json.
    SCOPED_TRACE(c.Args[2] + " " + c.Args[3]);
    const TCliResult r = RunCli(c.Args);
    EXPECT_EQ(r.ExitCode, c.ExitCode);
    EXPECT_EQ(r.Err, c.Err);
    EXPECT_EQ(PythonCheck(p.Dir, r.Out, c.Check), 0) << r.Out;
  }
}
