// Parts that change after they were added or while they are joined: the join
// refuses them, or copies the very file it checked and proved, or fails
// naming the part; the target is never a mix of two versions.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/commands/Commands.h"
#include "core/commands/RunJoin.h"
#include "core/io/FileIO.h"
#include "core/text/LogWords.h"
#include "support/SyntheticStream.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

using namespace morlint;

namespace {

namespace fs = std::filesystem;

std::vector<TGopHeader> Gops() {
  std::vector<TGopHeader> gops;
  for (int i = 0; i < 9; ++i) {
    char timecode[16];
    std::snprintf(timecode, sizeof timecode, "00:00:%02d.00", i);
    gops.push_back({static_cast<std::uint64_t>(i) * 100000, timecode});
  }
  return gops;
}

std::vector<std::uint8_t> Part(const std::vector<std::uint8_t>& bytes, std::uint64_t begin,
                               std::uint64_t end) {
  return {bytes.begin() + static_cast<std::ptrdiff_t>(begin),
          bytes.begin() + static_cast<std::ptrdiff_t>(end)};
}

// Moves the modification time `nanoseconds` on.
void TouchLater(const std::string& path, long nanoseconds) {
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  timespec times[2] = {st.st_atim, st.st_mtim};
  times[1].tv_nsec += nanoseconds;
  times[1].tv_sec += times[1].tv_nsec / 1000000000;
  times[1].tv_nsec %= 1000000000;
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Three cuts of one film (and the same cuts of another with the same time
// codes), added as the window adds them.
struct TThreeParts {
  std::vector<std::uint8_t> Film = MakeGopStream(900000, Gops(), 3);
  std::vector<std::uint8_t> Other = MakeGopStream(900000, Gops(), 4);
  // A ends 5000 bytes after the 3 s header, B runs from 1.5 s to 6 s, C from 4.5 s on.
  std::uint64_t Cuts[3][2] = {{0, 305008}, {150000, 605008}, {450000, 900000}};
  TTempDir Dir;
  TSession Session;
  std::vector<std::string> Paths;

  TThreeParts() {
    for (int i = 0; i < 3; ++i) {
      Paths.push_back(Dir.Write(std::string(1, static_cast<char>('a' + i)) + ".mpg", Cut(Film, i)));
      TRecordingHost quiet;
      AddSourceFile(Session, Paths.back(), quiet);
    }
    Session.TargetFile = Dir.File("film.mpg");
  }
  std::vector<std::uint8_t> Cut(const std::vector<std::uint8_t>& film, int part) const {
    return Part(film, Cuts[part][0], Cuts[part][1]);
  }
  // What the join of the three gives: the film itself.
  const std::vector<std::uint8_t>& Joined() const { return Film; }
  // Writes the same cut of the other film beside the part and renames it over.
  void RenameOtherOver(int part) const {
    const std::string fresh = Dir.File("fresh.mpg");
    WriteAll(fresh, Cut(Other, part));
    fs::rename(fresh, Paths[part]);
  }
};

}  // namespace

TEST(PartChanges, APartChangedSinceItWasAddedIsRefusedBeforeTheSearch) {
  struct TCase {
    const char* What;
    int Part;
    std::function<void(TThreeParts&)> Change;
  };
  const TCase cases[] = {
      {"the middle part replaced by one with the same bytes", 1,
       [](TThreeParts& p) {
         WriteAll(p.Dir.File("copy.mpg"), ReadAll(p.Paths[1]));
         fs::rename(p.Dir.File("copy.mpg"), p.Paths[1]);
       }},
      {"the middle part 1000 bytes shorter", 1,
       [](TThreeParts& p) { fs::resize_file(p.Paths[1], fs::file_size(p.Paths[1]) - 1000); }},
      {"the first part touched a nanosecond later", 0,
       [](TThreeParts& p) { TouchLater(p.Paths[0], 1); }},
      {"the last part grown", 2,
       [](TThreeParts& p) { fs::resize_file(p.Paths[2], fs::file_size(p.Paths[2]) + 1); }},
  };
  for (const TCase& c : cases) {
    TThreeParts p;
    c.Change(p);
    TRecordingHost host;
    EXPECT_EQ(RunJoin(p.Session, host), TJoinOutcome::PartChanged) << c.What;
    const std::vector<std::string> expected = {
        "Analyse Timecodes", RuleLine,
        "Die Datei " + p.Paths[c.Part] +
            " hat sich seit dem Hinzufügen geändert. Der Vorgang wird abgebrochen."};
    EXPECT_EQ(host.Lines, expected) << c.What;
    EXPECT_FALSE(fs::exists(p.Session.TargetFile)) << c.What;
  }
}

// Another file renamed over a part while the join runs is not read: the
// descriptor that was checked, searched and proven is the one copied. A part
// rewritten in place is caught before its range is copied.
TEST(PartChanges, APartRenamedOverOrRewrittenDuringTheJoinNeverGivesAMix) {
  struct TCase {
    const char* What;
    std::string Phase;  // the change comes at the first stop check after this line
    int Part;
    bool InPlace;  // rewritten in place rather than another file renamed over it
  };
  const TCase cases[] = {
      {"B renamed over during its search", "Suche Timecode 00:00:03.00", 1, false},
      {"C renamed over during the first search", "Suche Timecode 00:00:03.00", 2, false},
      {"A renamed over during the copy", "Kopieren", 0, false},
      {"C renamed over during the copy", "Kopieren", 2, false},
      {"C rewritten in place during the copy", "Kopieren", 2, true},
  };
  for (const TCase& c : cases) {
    TThreeParts p;
    const std::vector<std::uint8_t> previous = MakeGopStream(1234, {}, 9);
    WriteAll(p.Session.TargetFile, previous);
    TRecordingHost host;
    bool changed = false;
    host.OnStopCheck = [&] {
      if (changed || std::find(host.Lines.begin(), host.Lines.end(), c.Phase) == host.Lines.end())
        return;
      changed = true;
      if (c.InPlace) {
        WriteAll(p.Paths[c.Part], p.Cut(p.Other, c.Part));
        TouchLater(p.Paths[c.Part], 1000000000);
      } else {
        p.RenameOtherOver(c.Part);
      }
    };
    const TJoinOutcome outcome = RunJoin(p.Session, host);
    ASSERT_TRUE(changed) << c.What;
    if (c.InPlace) {
      EXPECT_EQ(outcome, TJoinOutcome::CopyFailed) << c.What;
      EXPECT_EQ(host.Lines.back(),
                p.Paths[c.Part] + ": Die Datei wurde während des Vorgangs verändert")
          << c.What;
      EXPECT_TRUE(ReadAll(p.Session.TargetFile) == previous) << c.What;
    } else {
      EXPECT_EQ(outcome, TJoinOutcome::Completed) << c.What;
      EXPECT_TRUE(ReadAll(p.Session.TargetFile) == p.Joined()) << c.What;
    }
  }
}

// A part written to while its own range is copied: overwritten in place with
// its size and modification time set back (as rsync --inplace -t leaves it),
// or grown at its end. The copy is refused after the range; it never takes
// bytes past the size planned.
TEST(PartChanges, APartWrittenToDuringItsOwnCopyIsRefused) {
  struct TCase {
    const char* What;
    bool Append;
  };
  const TCase cases[] = {{"C overwritten in place, size and time kept", false},
                         {"C grown at its end", true}};
  for (const TCase& c : cases) {
    TThreeParts p;
    const std::vector<std::uint8_t> previous = MakeGopStream(1234, {}, 9);
    WriteAll(p.Session.TargetFile, previous);
    const std::string part = p.Paths[2];
    TRecordingHost host;
    std::atomic<bool> copying{false}, written{false};
    host.OnStopCheck = [&] {
      if (std::find(host.Lines.begin(), host.Lines.end(), "Kopieren") != host.Lines.end())
        copying = true;
    };
    const std::vector<std::uint8_t> other = p.Cut(p.Other, 2);
    SetFileSeam({.Open = {},
                 .Read =
                     [&](const std::string& name, std::uint64_t) {
                       if (name != part || !copying || written.exchange(true)) return 0;
                       struct stat st {};
                       EXPECT_EQ(::stat(part.c_str(), &st), 0);
                       // The change time ticks coarsely; the write must fall after the open.
                       std::this_thread::sleep_for(std::chrono::milliseconds(20));
                       const int fd = ::open(part.c_str(), O_WRONLY | (c.Append ? O_APPEND : 0));
                       EXPECT_GE(fd, 0);
                       const std::size_t count = c.Append ? 4096 : other.size();
                       EXPECT_EQ(::write(fd, other.data(), count), static_cast<ssize_t>(count));
                       ::close(fd);
                       if (!c.Append) {
                         const timespec times[2] = {st.st_atim, st.st_mtim};
                         EXPECT_EQ(::utimensat(AT_FDCWD, part.c_str(), times, 0), 0);
                       }
                       return 0;
                     },
                 .Flushed = {},
                 .Thread = {}});
    const TJoinOutcome outcome = RunJoin(p.Session, host);
    SetFileSeam({});
    ASSERT_TRUE(written) << c.What;
    EXPECT_EQ(outcome, TJoinOutcome::CopyFailed) << c.What;
    EXPECT_EQ(host.Lines.back(), part + ": Die Datei wurde während des Vorgangs verändert")
        << c.What;
    EXPECT_TRUE(ReadAll(p.Session.TargetFile) == previous) << c.What;
  }
}
