// Every part that cannot be joined is named with the reason in German, in the
// join as in the Add command: never a number, never a conversion error.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "core/commands/Commands.h"
#include "core/commands/RunJoin.h"
#include "core/io/Error.h"
#include "core/io/FileIO.h"
#include "core/io/FileSize.h"
#include "core/text/ErrorText.h"
#include "support/SyntheticStream.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

using namespace morlint;

namespace {

// Two cuts of one stream whose seam lies 550,123 bytes into the later part,
// beyond the search's first read of 262,144 bytes.
struct TTwoCuts {
  TTempDir Dir;
  std::vector<std::uint8_t> Whole = [] {
    std::vector<TGopHeader> gops;
    for (int i = 0; i < 40; ++i)
      gops.push_back({static_cast<std::uint64_t>(i) * 50000 + 123,
                      "00:01:" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".00"});
    return MakeGopStream(2000000, gops, 4);
  }();
  std::string A = Dir.Write("a.mpg", {Whole.begin(), Whole.begin() + 1300000});
  std::string B = Dir.Write("b.mpg", {Whole.begin() + 700000, Whole.end()});
};

// Removes the file layer's seam when the test ends.
struct TFaultsOff {
  ~TFaultsOff() { SetFileSeam({}); }
};

}  // namespace

TEST(FailingParts, EachIsNamedWithItsReasonInTheJoin) {
  TTwoCuts cuts;
  const std::string missing = cuts.Dir.File("missing.mpg");
  const std::string empty = cuts.Dir.Write("empty.mpg", {});
  const std::string folder = cuts.Dir.File("folder.mpg");
  std::filesystem::create_directory(folder);
  const std::string fifo = cuts.Dir.File("fifo.mpg");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string noGop = cuts.Dir.Write("nogop.mpg", MakeGopStream(5000, {}, 3));
  const std::string unreadable = "Die Datei kann nicht gelesen werden";
  const std::string abort = " Der Vorgang wird abgebrochen.";
  enum TFault { None, OpenRefused, ReadFailsInTheSearch };
  struct TCase {
    std::string What;
    std::string Part;
    TFault Fault;
    std::string Says;  // the last log line, or the error's text
  };
  const std::string prefix = " hat keinen Timecode: ";
  const TCase cases[] = {
      {"missing", missing, None, missing + prefix + "Die Datei existiert nicht." + abort},
      {"empty", empty, None, empty + prefix + "Kein GOP-Header gefunden." + abort},
      {"a folder", folder, None, folder + prefix + unreadable + " (Das ist ein Ordner)." + abort},
      {"a named pipe", fifo, None,
       fifo + prefix + unreadable +
           " (Keine gewöhnliche Datei, sondern eine Pipe, ein Gerät oder ein Socket)." + abort},
      {"without GOP headers", noGop, None, noGop + prefix + "Kein GOP-Header gefunden." + abort},
      {"unreadable", cuts.B, OpenRefused,
       cuts.B + prefix + unreadable + " (Dateizugriff verweigert)." + abort},
      {"a read error in the search", cuts.B, ReadFailsInTheSearch,
       cuts.B + ": Ein-/Ausgabefehler des Datenträgers (bei Byte 262144)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const TFaultsOff faultsOff;
    TSession session;
    TRecordingHost host;
    const std::string part = c.Part;
    if (c.Fault == OpenRefused)
      SetFileSeam(TFileSeam{
          [part](const std::string& name) { return name == part ? EACCES : 0; }, {}, {}, {}});
    AddSourceFile(session, cuts.A, host);
    AddSourceFile(session, c.Part, host);
    if (c.Fault == ReadFailsInTheSearch)
      SetFileSeam(TFileSeam{{},
                            [part](const std::string& name, std::uint64_t offset) {
                              return name == part && offset == 262144 ? EIO : 0;
                            },
                            {},
                            {}});
    session.TargetFile = cuts.Dir.File("film.mpg");
    std::string says;
    try {
      const TJoinOutcome outcome = RunJoin(session, host);
      EXPECT_EQ(outcome, TJoinOutcome::NotAChain);
      says = host.Lines.back();
    } catch (const TError& e) {
      says = ErrorText(e);
    }
    EXPECT_EQ(says, c.Says);
    EXPECT_FALSE(FileExists(session.TargetFile));
    for (const std::string& line : host.Lines)
      EXPECT_EQ(line.find("Integerwert"), std::string::npos) << line;
  }
}

// Without a fault the same parts join: the seam search above did get past
// the first read.
TEST(FailingParts, TheTwoCutsJoinWithoutAFault) {
  TTwoCuts cuts;
  TSession session;
  TRecordingHost host;
  AddSourceFile(session, cuts.A, host);
  AddSourceFile(session, cuts.B, host);
  session.TargetFile = cuts.Dir.File("film.mpg");
  ASSERT_EQ(RunJoin(session, host), TJoinOutcome::Completed);
  EXPECT_TRUE(ReadAll(session.TargetFile) == cuts.Whole);
  EXPECT_NE(std::find(host.Lines.begin(), host.Lines.end(), "Gefunden bei: 550132"),
            host.Lines.end());
}
