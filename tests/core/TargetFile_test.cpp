// The target written whole or not at all: the temporary file beside it, its
// name and mode, symbolic links, and devices written in place.

#include "core/TargetFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "core/Copier.h"
#include "core/Error.h"
#include "core/FileSize.h"
#include "support/SyntheticStream.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

using namespace morlint;

namespace {

namespace fs = std::filesystem;

std::vector<std::string> DirEntries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// One part copied whole into `target`.
struct TOnePart {
  TTempDir Dir;
  std::vector<std::uint8_t> Bytes = MakeGopStream(100000, {}, 4);
  std::string Part = Dir.Write("part.mpg", Bytes);

  TJoinOutcome CopyInto(const std::string& target, TRecordingHost& host) const {
    return CopyRanges({{Part, 0, Bytes.size(), true}}, target, host);
  }
};

}  // namespace

TEST(TargetFile, IsWrittenUnderAHiddenNameBesideTheTargetAndRenamedAtTheEnd) {
  TOnePart p;
  const std::string target = p.Dir.Write("film.mpg", {1, 2, 3});
  TRecordingHost host;
  std::vector<std::string> seen;  // the folder and the pending name, at the first pass
  host.OnProcessMessages = [&] {
    if (!seen.empty()) return;
    seen = DirEntries(p.Dir.Path());
    seen.push_back(PendingTemporaryTarget() ? PendingTemporaryTarget() : "none");
    EXPECT_EQ(ReadAll(target), (std::vector<std::uint8_t>{1, 2, 3}));
  };
  ASSERT_EQ(p.CopyInto(target, host), TJoinOutcome::Completed);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_TRUE(std::regex_match(seen[0], std::regex(R"(\.film\.mpg\.[A-Za-z0-9]{6})"))) << seen[0];
  EXPECT_EQ(seen[1], "film.mpg");
  EXPECT_EQ(seen[3], p.Dir.File(seen[0]));
  EXPECT_EQ(PendingTemporaryTarget(), nullptr);
  EXPECT_EQ(ReadAll(target), p.Bytes);
  EXPECT_EQ(DirEntries(p.Dir.Path()), (std::vector<std::string>{"film.mpg", "part.mpg"}));
}

TEST(TargetFile, ANewTargetGetsTheModeTheUmaskLeaves) {
  TOnePart p;
  const mode_t saved = ::umask(027);
  TRecordingHost host;
  const TJoinOutcome outcome = p.CopyInto(p.Dir.File("film.mpg"), host);
  ::umask(saved);
  ASSERT_EQ(outcome, TJoinOutcome::Completed);
  struct stat st {};
  ASSERT_EQ(::stat(p.Dir.File("film.mpg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(TargetFile, ALongNameIsShortenedForTheTemporaryFile) {
  TOnePart p;
  const std::string target = p.Dir.File(std::string(250, 'x') + ".mpg");  // 254 bytes
  TRecordingHost host;
  ASSERT_EQ(p.CopyInto(target, host), TJoinOutcome::Completed);
  EXPECT_EQ(ReadAll(target), p.Bytes);
}

// As cp does: the link is kept and the file it finally names gets the film.
// Its temporary file is made beside that file, on the same file system.
TEST(TargetFile, ASymbolicLinkIsWrittenThroughToTheFileItNames) {
  TOnePart p;
  fs::create_directory(p.Dir.File("real"));
  const std::string real = p.Dir.Write("real/film.mpg", {9, 9});
  fs::create_symlink("real/film.mpg", p.Dir.File("relative.mpg"));
  fs::create_symlink(p.Dir.File("relative.mpg"), p.Dir.File("chain.mpg"));
  fs::create_symlink("real/new.mpg", p.Dir.File("dangling.mpg"));
  struct TCase {
    std::string Link;
    std::string Written;
  };
  const TCase cases[] = {
      {"relative.mpg", real},
      {"chain.mpg", real},
      {"dangling.mpg", p.Dir.File("real/new.mpg")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Link);
    TRecordingHost host;
    std::string temporary;
    host.OnProcessMessages = [&] {
      if (temporary.empty()) temporary = PendingTemporaryTarget();
    };
    ASSERT_EQ(p.CopyInto(p.Dir.File(c.Link), host), TJoinOutcome::Completed);
    EXPECT_EQ(fs::path(temporary).parent_path(), fs::path(c.Written).parent_path());
    EXPECT_TRUE(fs::is_symlink(p.Dir.File(c.Link)));
    EXPECT_EQ(ReadAll(c.Written), p.Bytes);
    fs::remove(p.Dir.File("real/new.mpg"));
    WriteAll(real, {9, 9});
  }
  EXPECT_EQ(DirEntries(p.Dir.File("real")), std::vector<std::string>{"film.mpg"});
}

TEST(TargetFile, ALinkLoopRaisesAndCreatesNothing) {
  TOnePart p;
  fs::create_symlink("loop.mpg", p.Dir.File("loop.mpg"));
  TRecordingHost host;
  EXPECT_THROW(p.CopyInto(p.Dir.File("loop.mpg"), host), TError);
  EXPECT_EQ(DirEntries(p.Dir.Path()), (std::vector<std::string>{"loop.mpg", "part.mpg"}));
}

// Root runs the tests: a device renamed over would be replaced for the whole
// machine, and one written in place is no file. It is refused and stays.
TEST(TargetFile, ADeviceIsRefusedAndStaysADevice) {
  TOnePart p;
  TRecordingHost host;
  try {
    p.CopyInto("/dev/null", host);
    ADD_FAILURE() << "no error";
  } catch (const TError& e) {
    EXPECT_EQ(e.Code(), MakeErrorCode(TErrc::NotARegularFile));
    EXPECT_EQ(e.FileName(), "/dev/null");
  }
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  for (const auto& e : fs::directory_iterator("/dev"))
    EXPECT_FALSE(e.path().filename().string().starts_with(".null.")) << e.path();
}
