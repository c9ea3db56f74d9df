// Faults around a join: a full disk, sources that change, vanish or cannot be
// read, odd sources and targets. In every case the sources stay byte for byte
// as they were, and the outcome is a German log line or an error with its
// message; a failed copy never ends in "Kopieren abgeschlossen.".

#include <grp.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>

#include "core/commands/Commands.h"
#include "core/commands/RunJoin.h"
#include "core/io/Error.h"
#include "core/io/FileIO.h"
#include "core/io/FileSize.h"
#include "core/model/Sources.h"
#include "core/text/ErrorText.h"
#include "core/text/LogWords.h"
#include "core/text/ReasonText.h"
#include "core/text/TimecodeText.h"
#include "support/SyntheticStream.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

using namespace morlint;

namespace {

namespace fs = std::filesystem;

constexpr uid_t Nobody = 65534;
const std::string Completed = "Kopieren abgeschlossen.";
const std::string CopyError = "Beim Kopieren ist ein Fehler aufgetreten.";
const std::string SeamMissing = "Der Timecode wurde nicht gefunden. Der Vorgang wird abgebrochen.";
const std::string TargetIsSource =
    "Die Zieldatei ist eine der Quelldateien. Der Vorgang wird abgebrochen.";

// How a join ended: the outcome's name or "raised: <message>", and its log.
struct TRun {
  std::string Outcome;
  std::vector<std::string> Lines;

  bool Logged(const std::string& line) const {
    return std::find(Lines.begin(), Lines.end(), line) != Lines.end();
  }
};

std::string OutcomeName(TJoinOutcome outcome) {
  switch (outcome) {
    case TJoinOutcome::Completed:
      return "Completed";
    case TJoinOutcome::NotAChain:
      return "NotAChain";
    case TJoinOutcome::SeamNotFound:
      return "SeamNotFound";
    case TJoinOutcome::Gap:
      return "Gap";
    case TJoinOutcome::TargetRefused:
      return "TargetRefused";
    case TJoinOutcome::PartChanged:
      return "PartChanged";
    case TJoinOutcome::CopyFailed:
      return "CopyFailed";
    case TJoinOutcome::CompletedUnproven:
      return "CompletedUnproven";
    case TJoinOutcome::Stopped:
      return "Stopped";
    case TJoinOutcome::Declined:
      return "Declined";
  }
  return "?";
}

TRun Join(TSession& session) {
  TRecordingHost host;
  TRun run;
  try {
    run.Outcome = OutcomeName(RunJoin(session, host));
  } catch (const TError& e) {
    run.Outcome = "raised: " + ErrorText(e);
  }
  run.Lines = host.Lines;
  return run;
}

std::string Serialize(const TRun& run) {
  std::string text = run.Outcome;
  for (const std::string& line : run.Lines) text += "\n" + line;
  return text;
}

TRun Parse(const std::string& text) {
  TRun run;
  std::istringstream in(text);
  std::getline(in, run.Outcome);
  for (std::string line; std::getline(in, line);) run.Lines.push_back(line);
  return run;
}

// What a child process reports: its exit code (0 when it ran to its end) and
// what its work returned.
struct TChild {
  int ExitCode = -1;
  std::string Report;
};

struct TChildSetup {
  bool AsNobody = false;                 // drop to uid/gid 65534 when running as root
  rlim_t FileSizeLimit = RLIM_INFINITY;  // with SIGXFSZ ignored, writes past it fail
};

// Runs `work` in a forked child; a hang there ends it after a minute.
TChild RunInChild(const std::function<std::string()>& work, TChildSetup setup = {}) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    ::alarm(60);
    if (setup.FileSizeLimit != RLIM_INFINITY) {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{setup.FileSizeLimit, setup.FileSizeLimit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
    }
    if (setup.AsNobody && ::geteuid() == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
        ::_exit(11);
      if (::getuid() != Nobody) ::_exit(12);
    }
    std::string report;
    try {
      report = work();
    } catch (const std::exception& e) {
      report = std::string("raised outside the join: ") + e.what();
    }
    for (std::size_t done = 0; done < report.size();) {
      const ssize_t put = ::write(pipeFds[1], report.data() + done, report.size() - done);
      if (put <= 0) ::_exit(13);
      done += static_cast<std::size_t>(put);
    }
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  TChild child;
  char buffer[4096];
  for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    child.Report.append(buffer, static_cast<std::size_t>(got));
  ::close(pipeFds[0]);
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid)
    child.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return child;
}

// Two parts that form a chain: A (00:00:00.00 .. 00:00:10.00, last header at
// 30000) and B (00:00:09.00 .. 00:00:20.00, the seam header at 5000). The join
// is A[0, 30008] followed by B from 5009: 65000 bytes.
class Faults : public ::testing::Test {
 protected:
  void SetUp() override {
    APath = Dir.Write("a.mpg", A);
    BPath = Dir.Write("b.mpg", B);
    Add(APath);
    Add(BPath);
    ASSERT_TRUE(CheckSources(Session.Sources));
    Session.TargetFile = Dir.File("film.mpg");
  }

  void Add(const std::string& path) {
    TRecordingHost quiet;
    AddSourceFile(Session, path, quiet);
  }

  // Takes the sources as they are right before the join, for SourcesUntouched.
  void Snapshot() {
    Before.clear();
    for (const TSourceEntry& entry : Session.Sources)
      if (fs::is_regular_file(entry.FileName)) Before[entry.FileName] = ReadAll(entry.FileName);
  }

  TRun SnapshotAndJoin() {
    Snapshot();
    return Join(Session);
  }

  // A film under the target's name before the join, which a failed one must keep.
  void PlacePreviousTarget() {
    WriteAll(Session.TargetFile, Previous);
    Entries = DirEntries(Dir.Path());
  }

  // The previous film is there byte for byte, and no other file was left.
  void ExpectPreviousTargetAndNothingLeft() const {
    EXPECT_TRUE(ReadAll(Session.TargetFile) == Previous);
    EXPECT_EQ(DirEntries(Dir.Path()), Entries);
  }

  static std::vector<std::string> DirEntries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Every source that was a file before the join still holds the same bytes.
  void ExpectSourcesUntouched() const {
    for (const auto& [path, bytes] : Before) {
      ASSERT_TRUE(fs::is_regular_file(path)) << path;
      EXPECT_TRUE(ReadAll(path) == bytes) << path << " changed";
    }
  }

  std::vector<std::uint8_t> Expected() const {
    std::vector<std::uint8_t> out(A.begin(), A.begin() + 30009);
    // Not insert: GCC 12 takes its reallocation for a copy out of bounds (GCC bug 107852).
    std::copy(B.begin() + 5009, B.end(), std::back_inserter(out));
    return out;
  }

  // Lets a child process running as nobody read the folder, and write to `out`.
  std::string WritableFolderForNobody() {
    fs::permissions(Dir.Path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    const std::string out = Dir.File("out");
    fs::create_directory(out);
    if (::geteuid() == 0) {
      EXPECT_EQ(::chown(out.c_str(), Nobody, Nobody), 0);
      for (const std::string& path : {APath, BPath})
        EXPECT_EQ(::chown(path.c_str(), Nobody, Nobody), 0);
    }
    return out;
  }

  TTempDir Dir;
  std::vector<std::uint8_t> B =
      MakeGopStream(40000, {{0, "00:00:09.00"}, {5000, "00:00:10.00"}, {30000, "00:00:20.00"}}, 2);
  // A cut of the same stream: after its last header it holds what B holds after the seam.
  std::vector<std::uint8_t> A = [this] {
    auto a = MakeGopStream(40000, {{0, "00:00:00.00"}, {30000, "00:00:10.00"}}, 1);
    MatchOverlap(a, 30008, B, 5008);
    return a;
  }();
  std::string APath, BPath;
  TSession Session;
  std::map<std::string, std::vector<std::uint8_t>> Before;
  std::vector<std::uint8_t> Previous = MakeGopStream(12345, {{0, "00:00:00.00"}}, 9);
  std::vector<std::string> Entries;
};

}  // namespace

TEST_F(Faults, TheUndisturbedJoinIsRight) {
  const TRun run = SnapshotAndJoin();
  EXPECT_EQ(run.Outcome, "Completed");
  EXPECT_TRUE(ReadAll(Session.TargetFile) == Expected());
  ExpectSourcesUntouched();
}

// The target policy admits only regular files: a device is refused before
// anything is searched, and stays a device.
TEST_F(Faults, ADeviceAsTheTargetIsRefusedBeforeTheSearch) {
  Session.TargetFile = "/dev/full";
  const TRun run = SnapshotAndJoin();
  EXPECT_EQ(run.Outcome, "TargetRefused");
  EXPECT_EQ(run.Lines,
            std::vector<std::string>{TargetFaultText(TTargetFault::NotRegular, "/dev/full") +
                                     " Der Vorgang wird abgebrochen."});
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  ExpectSourcesUntouched();
}

// A small file system of its own, filled by the join: the temporary file
// fails, the film that had the name stays.
TEST_F(Faults, AFullFileSystemLeavesThePreviousFilmAsItWas) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  const std::string small = Dir.File("small");
  fs::create_directory(small);
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "this machine does not allow a tmpfs mount";
  struct TUnmount {
    std::string Path;
    ~TUnmount() { ::umount2(Path.c_str(), MNT_DETACH); }
  } unmount{small};
  // The previous film and the folder's other file leave less room than the join needs.
  Session.TargetFile = small + "/film.mpg";
  WriteAll(small + "/other.mpg", std::vector<std::uint8_t>(20000, 7));
  WriteAll(Session.TargetFile, Previous);
  const auto entries = DirEntries(small);
  const TRun run = SnapshotAndJoin();
  EXPECT_EQ(run.Outcome, "CopyFailed");
  EXPECT_EQ(run.Lines.end()[-2], CopyError);
  EXPECT_EQ(run.Lines.back(), Session.TargetFile + ": Zu wenig Speicherplatz");
  EXPECT_TRUE(ReadAll(Session.TargetFile) == Previous);
  EXPECT_EQ(DirEntries(small), entries);
  ExpectSourcesUntouched();
}

// A file-size limit stops the writes at that many bytes, in the first part, at
// the seam or in the second part; the exact size of the join still fits.
TEST_F(Faults, AFileSizeLimitDuringTheCopyEndsInTheCopyErrorLine) {
  struct TCase {
    rlim_t Limit;
    bool Fits;
  };
  const TCase cases[] = {{0, false},     {2048, false},  {30008, false},
                         {30009, false}, {64999, false}, {65000, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE("limit " + std::to_string(c.Limit));
    PlacePreviousTarget();
    Snapshot();
    const TChild child =
        RunInChild([this] { return Serialize(Join(Session)); }, TChildSetup{false, c.Limit});
    ASSERT_EQ(child.ExitCode, 0) << child.Report;
    const TRun run = Parse(child.Report);
    if (c.Fits) {
      EXPECT_EQ(run.Outcome, "Completed");
      EXPECT_TRUE(ReadAll(Session.TargetFile) == Expected());
    } else {
      EXPECT_EQ(run.Outcome, "CopyFailed");
      EXPECT_EQ(run.Lines.end()[-2], CopyError);
      EXPECT_EQ(run.Lines.back(), Session.TargetFile + ": Die Datei darf nicht größer werden");
      EXPECT_FALSE(run.Logged(Completed));
      ExpectPreviousTargetAndNothingLeft();
    }
    ExpectSourcesUntouched();
  }
}

// A part that cannot be read any more says why, with its name; one that was
// cut or replaced since it was added is refused before the search.
TEST_F(Faults, ALaterPartDeletedTruncatedOrReplacedBeforeTheJoinIsRefused) {
  const std::vector<std::tuple<std::string, std::function<void()>, std::string>> cases = {
      {"deleted", [this] { fs::remove(BPath); }, "raised: " + BPath + ": Datei nicht gefunden"},
      {"cut before its seam header", [this] { fs::resize_file(BPath, 5004); }, "PartChanged"},
      {"replaced by a part without the seam",
       [this] {
         const std::string fresh = Dir.File("fresh.mpg");
         WriteAll(fresh, MakeGopStream(40000, {{0, "00:00:09.00"}, {30000, "00:00:20.00"}}, 3));
         fs::rename(fresh, BPath);
       },
       "PartChanged"},
      {"replaced by a folder",
       [this] {
         fs::remove(BPath);
         fs::create_directory(BPath);
       },
       "raised: " + BPath + ": Das ist ein Ordner"},
  };
  for (const auto& [what, change, outcome] : cases) {
    SCOPED_TRACE(what);
    WriteAll(BPath, B);
    fs::remove(Session.TargetFile);
    change();
    const TRun run = SnapshotAndJoin();
    EXPECT_EQ(run.Outcome, outcome);
    if (outcome == "PartChanged") {
      EXPECT_EQ(run.Lines.back(), PartChangedText(BPath) + " Der Vorgang wird abgebrochen.");
    }
    EXPECT_FALSE(fs::exists(Session.TargetFile));
    ExpectSourcesUntouched();
    std::error_code ignored;
    fs::remove_all(BPath, ignored);
  }
}

TEST_F(Faults, AFirstPartDeletedOrReplacedByAFolderRaisesItsError) {
  const std::vector<std::tuple<std::string, std::function<void()>, std::string>> cases = {
      {"deleted", [this] { fs::remove(APath); }, APath + ": Datei nicht gefunden"},
      {"replaced by a folder",
       [this] {
         fs::remove(APath);
         fs::create_directory(APath);
       },
       APath + ": Das ist ein Ordner"},
  };
  for (const auto& [what, change, message] : cases) {
    SCOPED_TRACE(what);
    std::error_code ignored;
    fs::remove_all(APath, ignored);
    WriteAll(APath, A);
    change();
    const TRun run = SnapshotAndJoin();
    EXPECT_EQ(run.Outcome, "raised: " + message);
    EXPECT_FALSE(run.Logged(Completed));
    ExpectSourcesUntouched();
  }
}

// The first part shortened below its last GOP position after it was added:
// its range cannot be copied in full, so the join is refused.
TEST_F(Faults, AFirstPartCutShortBeforeTheJoinIsNoCompletedCopy) {
  for (const std::uintmax_t size :
       {std::uintmax_t{0}, std::uintmax_t{20000}, std::uintmax_t{30007}}) {
    SCOPED_TRACE("cut to " + std::to_string(size));
    WriteAll(APath, A);
    fs::resize_file(APath, size);
    const TRun run = SnapshotAndJoin();
    EXPECT_EQ(run.Outcome, "PartChanged");
    EXPECT_EQ(run.Lines.back(), PartChangedText(APath) + " Der Vorgang wird abgebrochen.");
    EXPECT_FALSE(run.Logged(Completed));
    ExpectSourcesUntouched();
  }
}

// A last part cut after it was added is refused too: the join would not be
// what the survey promised.
TEST_F(Faults, ALastPartCutAfterItsSeamIsRefused) {
  fs::resize_file(BPath, 20000);
  const TRun run = SnapshotAndJoin();
  EXPECT_EQ(run.Outcome, "PartChanged");
  EXPECT_EQ(run.Lines.back(), PartChangedText(BPath) + " Der Vorgang wird abgebrochen.");
  EXPECT_FALSE(fs::exists(Session.TargetFile));
  ExpectSourcesUntouched();
}

// Changes while the join runs, made from inside its stop checks. A part
// deleted once the join has opened it is still read whole.
TEST_F(Faults, APartDeletedWhileTheFirstIsCopiedIsStillJoinedWhole) {
  PlacePreviousTarget();
  Snapshot();
  TRecordingHost host;
  host.OnStopCheck = [&] {
    if (std::find(host.Lines.begin(), host.Lines.end(), "Kopieren") != host.Lines.end() &&
        fs::exists(BPath)) {
      Before.erase(BPath);
      fs::remove(BPath);
    }
  };
  EXPECT_EQ(RunJoin(Session, host), TJoinOutcome::Completed);
  EXPECT_FALSE(fs::exists(BPath));
  EXPECT_TRUE(ReadAll(Session.TargetFile) == Expected());
  ExpectSourcesUntouched();
}

// Reads of the second part fail (EIO) while the first is copied: the error
// goes to the error report, the previous film stays.
TEST_F(Faults, AReadErrorInTheCopyRaisesAndLeavesThePreviousFilm) {
  PlacePreviousTarget();
  Snapshot();
  TRecordingHost host;
  bool copying = false;
  host.OnStopCheck = [&] {
    if (!copying &&
        std::find(host.Lines.begin(), host.Lines.end(), "Kopieren") != host.Lines.end()) {
      copying = true;
      SetFileSeam(
          {{},
           [this](const std::string& name, std::uint64_t) { return name == BPath ? EIO : 0; },
           {},
           {}});
    }
  };
  try {
    RunJoin(Session, host);
    ADD_FAILURE() << "no error";
  } catch (const TError& e) {
    EXPECT_EQ(e.Code(), std::errc::io_error);
    EXPECT_EQ(e.FileName(), BPath);
  }
  SetFileSeam({});
  EXPECT_EQ(std::count(host.Lines.begin(), host.Lines.end(), Completed), 0);
  ExpectSourcesUntouched();
  ExpectPreviousTargetAndNothingLeft();
}

// A stop asked for at a chosen stop check, in the search and in the copy: the
// command ends with its line and harms nothing.
TEST_F(Faults, AStopInTheSearchOrTheCopyLeavesThePreviousFilm) {
  struct TCase {
    std::string Phase;  // the stop comes at the first stop check after this line
    long long ChecksLater;
  };
  const TCase cases[] = {
      {"Suche Timecode 00:00:10.00", 1},
      {"Kopieren", 1},
      {"Kopieren", 20},  // after a part of the first range was written
      {BPath + " - Byte 5009 bis 40000", 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Phase + " +" + std::to_string(c.ChecksLater));
    PlacePreviousTarget();
    Snapshot();
    TRecordingHost host;
    host.OnStopCheck = [&] {
      if (host.StopAtCheck < 0 &&
          std::find(host.Lines.begin(), host.Lines.end(), c.Phase) != host.Lines.end())
        host.StopAtCheck = host.StopChecks + c.ChecksLater - 1;
    };
    EXPECT_EQ(RunJoin(Session, host), TJoinOutcome::Stopped);
    ASSERT_GE(host.StopAtCheck, 0) << "the phase never came";
    EXPECT_EQ(host.Lines.back(), StoppedLine);
    EXPECT_EQ(std::count(host.Lines.begin(), host.Lines.end(), SeamMissing), 0);
    EXPECT_EQ(std::count(host.Lines.begin(), host.Lines.end(), Completed), 0);
    ExpectPreviousTargetAndNothingLeft();
    ExpectSourcesUntouched();
  }
}

TEST_F(Faults, AnUnreadablePartStopsTheJoinForAnUnprivilegedUser) {
  const std::string out = WritableFolderForNobody();
  Session.TargetFile = out + "/film.mpg";
  struct TCase {
    std::string What;
    std::string Unreadable;
    std::string Outcome;
  };
  const TCase cases[] = {
      {"the later part, searched for its seam", BPath,
       "raised: " + BPath + ": Dateizugriff verweigert"},
      {"the first part, opened by the copy", APath,
       "raised: " + APath + ": Dateizugriff verweigert"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    Snapshot();
    const std::string unreadable = c.Unreadable;
    const TChild child = RunInChild(
        [this, unreadable] {
          // Added while readable, made unreadable before the join, by its owner.
          TSession session;
          for (const std::string& path : {APath, BPath}) {
            TRecordingHost quiet;
            AddSourceFile(session, path, quiet);
          }
          session.TargetFile = Session.TargetFile;
          if (::chmod(unreadable.c_str(), 0) != 0) return std::string("chmod failed");
          TRun run = Join(session);
          ::chmod(unreadable.c_str(), 0644);
          return Serialize(run);
        },
        TChildSetup{true});
    ASSERT_EQ(child.ExitCode, 0) << child.Report;
    const TRun run = Parse(child.Report);
    EXPECT_EQ(run.Outcome, c.Outcome);
    EXPECT_FALSE(run.Logged(Completed));
    ExpectSourcesUntouched();
  }
}

// A file that cannot be read is surveyed as failed (empty first time code)
// and keeps its cause: the chain check names it and says why, before any pair.
TEST_F(Faults, AnUnreadableSourceAddedByAnUnprivilegedUserIsRefusedWithItsCause) {
  WritableFolderForNobody();
  ASSERT_EQ(::chmod(BPath.c_str(), 0), 0);
  Snapshot();
  const TChild child = RunInChild(
      [this] {
        TSession session;
        TRecordingHost quiet;
        AddSourceFile(session, APath, quiet);
        AddSourceFile(session, BPath, quiet);
        return FirstTimecodeText(session.Sources.back()) + "|" +
               LastTimecodeText(session.Sources.back()) + "\n" +
               ChainFaultText(session.Sources, CheckSources(session.Sources));
      },
      TChildSetup{true});
  ::chmod(BPath.c_str(), 0644);
  ASSERT_EQ(child.ExitCode, 0) << child.Report;
  EXPECT_EQ(child.Report, "|Kein\n" + BPath +
                              " hat keinen Timecode: Die Datei kann nicht gelesen werden "
                              "(Dateizugriff verweigert).");
  ExpectSourcesUntouched();
}

// A folder, a device or a named pipe is no source: surveyed as failed without
// reading from it (so /dev/zero cannot keep it busy, and a pipe without a
// writer cannot block the open), and refused by the chain check with why.
TEST_F(Faults, AFolderOrADeviceGivenAsASourceIsRefusedWithoutHanging) {
  const std::string folder = Dir.File("folder.mpg");
  fs::create_directory(folder);
  const std::string pipe = Dir.File("pipe.mpg");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  const std::string notRegular =
      "Keine gewöhnliche Datei, sondern eine Pipe, ein Gerät oder ein Socket";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {folder, "Das ist ein Ordner"},
      {pipe, notRegular},
      {"/dev/zero", notRegular},
      {"/dev/null", notRegular},
  };
  for (const auto& [path, why] : cases) {
    SCOPED_TRACE(path);
    Snapshot();
    const std::string source = path;
    const TChild child = RunInChild([&, source] {
      TSession session = Session;
      TRecordingHost quiet;
      AddSourceFile(session, source, quiet);
      const TSourceEntry& added = session.Sources.back();
      return FirstTimecodeText(added) + "|" + LastTimecodeText(added) + "|" +
             std::to_string(added.LastPos) + "\n" +
             ChainFaultText(session.Sources, CheckSources(session.Sources));
    });
    ASSERT_EQ(child.ExitCode, 0) << "hung or crashed: " << child.Report;
    EXPECT_EQ(child.Report, "|Kein|0\n" + source +
                                " hat keinen Timecode: Die Datei kann nicht gelesen werden (" +
                                why + ").");
    ExpectSourcesUntouched();
  }
}

TEST_F(Faults, ATargetThatCannotBeCreatedRaisesItsError) {
  const std::string folder = Dir.File("folder.mpg");
  fs::create_directory(folder);
  struct TCase {
    std::string What;
    std::string Target;
    std::string Outcome;
  };
  const TCase cases[] = {
      {"in a missing folder", Dir.File("missing/film.mpg"),
       "raised: " + Dir.File("missing/film.mpg") + ": Datei nicht gefunden"},
      {"a folder", folder, "TargetRefused"},
      {"under a file", APath + "/film.mpg",
       "raised: " + APath + "/film.mpg: Ein Teil des Pfades ist kein Ordner"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    Session.TargetFile = c.Target;
    const TRun run = SnapshotAndJoin();
    EXPECT_EQ(run.Outcome, c.Outcome);
    EXPECT_FALSE(run.Logged(Completed));
    ExpectSourcesUntouched();
  }
  EXPECT_TRUE(fs::is_empty(folder));
}

// A pipe is no file to replace: refused at once rather than written or waited on.
TEST_F(Faults, ANamedPipeAsTheTargetIsRefusedWithoutHanging) {
  Session.TargetFile = Dir.File("pipe.mpg");
  ASSERT_EQ(::mkfifo(Session.TargetFile.c_str(), 0644), 0);
  Snapshot();
  const TChild child = RunInChild([this] { return Serialize(Join(Session)); });
  ASSERT_EQ(child.ExitCode, 0) << "hung or crashed: " << child.Report;
  const TRun run = Parse(child.Report);
  EXPECT_EQ(run.Outcome, "TargetRefused");
  EXPECT_FALSE(run.Logged(Completed));
  ExpectSourcesUntouched();
}

// A folder that takes no new file: a new target cannot be made there, and a
// writable old one could only be overwritten in place, half-way on a failure.
TEST_F(Faults, ATargetInAReadOnlyFolderIsRefusedForAnUnprivilegedUser) {
  WritableFolderForNobody();
  const std::string readOnly = Dir.File("readonly");
  fs::create_directory(readOnly);
  fs::permissions(readOnly, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  struct TCase {
    std::string What;
    std::string Target;
    std::string Says;
  };
  const TCase cases[] = {
      {"new", readOnly + "/new.mpg", "Dateizugriff verweigert"},
      {"writable", readOnly + "/film.mpg",
       "Der Ordner nimmt keine neue Datei auf; die Zieldatei kann dort nicht sicher ersetzt "
       "werden"},
  };
  WriteAll(readOnly + "/film.mpg", Previous);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown((readOnly + "/film.mpg").c_str(), Nobody, Nobody), 0);
  }
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    Session.TargetFile = c.Target;
    Snapshot();
    const TChild child = RunInChild([this] { return Serialize(Join(Session)); }, TChildSetup{true});
    ASSERT_EQ(child.ExitCode, 0) << child.Report;
    const TRun run = Parse(child.Report);
    EXPECT_EQ(run.Outcome, "raised: " + c.Target + ": " + c.Says);
    EXPECT_FALSE(run.Logged(Completed));
    ExpectSourcesUntouched();
  }
  EXPECT_FALSE(fs::exists(readOnly + "/new.mpg"));
  EXPECT_TRUE(ReadAll(readOnly + "/film.mpg") == Previous);
}

TEST_F(Faults, ATargetThatIsASourceUnderAnotherNameIsRefused) {
  const std::string symbolic = Dir.File("symbolic.mpg");
  const std::string hard = Dir.File("hard.mpg");
  fs::create_symlink(APath, symbolic);
  fs::create_hard_link(BPath, hard);
  const std::string targets[] = {APath, BPath, Dir.Path() + "/./a.mpg", symbolic, hard};
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    Session.TargetFile = target;
    const TRun run = SnapshotAndJoin();
    EXPECT_EQ(run.Outcome, "TargetRefused");
    EXPECT_EQ(run.Lines.back(), TargetIsSource);
    EXPECT_FALSE(run.Logged(Completed));
    ExpectSourcesUntouched();
  }
}

// The last part is cut by another program after its range was announced.
TEST_F(Faults, ALastPartCutWhileItIsCopiedEndsInTheCopyErrorLine) {
  Snapshot();
  struct TCuttingHost : TRecordingHost {
    std::string Part;
    void Log(TSeverity severity, const std::string& text) override {
      TRecordingHost::Log(severity, text);
      if (text.rfind(Part + " - Byte ", 0) == 0) fs::resize_file(Part, 20000);
    }
  } host;
  host.Part = BPath;
  Before.erase(BPath);
  EXPECT_EQ(RunJoin(Session, host), TJoinOutcome::CopyFailed);
  EXPECT_NE(
      std::find(host.Lines.begin(), host.Lines.end(), "Beim Kopieren ist ein Fehler aufgetreten."),
      host.Lines.end());
  EXPECT_EQ(std::find(host.Lines.begin(), host.Lines.end(), "Kopieren abgeschlossen."),
            host.Lines.end());
  ExpectSourcesUntouched();
}
