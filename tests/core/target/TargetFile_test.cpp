// The target written whole or not at all: the temporary file beside it, its
// name and mode, the rights a replaced file keeps, the flushes, the files a
// killed join left, symbolic links, and devices written in place.

#include "core/target/TargetFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <regex>

#include "core/commands/Copier.h"
#include "core/host/Host.h"
#include "core/io/Error.h"
#include "core/io/FileIO.h"
#include "core/io/FileSize.h"
#include "core/text/ErrorText.h"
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

constexpr uid_t Nobody = 65534;
constexpr char AccessAcl[] = "system.posix_acl_access";
constexpr char DefaultAcl[] = "system.posix_acl_default";

// An ACL as the kernel stores it: a version, then (tag, permissions, id) per entry.
std::string Acl(std::initializer_list<std::array<std::uint32_t, 3>> entries) {
  std::string blob;
  const auto put = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) blob.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
  };
  put(2, 4);
  for (const auto& [tag, permissions, id] : entries) {
    put(tag, 2);
    put(permissions, 2);
    put(id, 4);
  }
  return blob;
}
constexpr std::uint32_t NoId = 0xFFFFFFFF;
// Owner rw, nobody r, group r, mask r, others nothing.
const std::string ReadableByNobody =
    Acl({{0x01, 6, NoId}, {0x02, 4, Nobody}, {0x04, 4, NoId}, {0x10, 4, NoId}, {0x20, 0, NoId}});

// The attribute's value; "none" when the file has none.
std::string Attribute(const std::string& file, const char* name) {
  char value[1024];
  const ssize_t size = ::getxattr(file.c_str(), name, value, sizeof value);
  return size < 0 ? "none" : std::string(value, static_cast<std::size_t>(size));
}

// Sets it; false when the file system takes no such attribute.
bool SetAttribute(const std::string& file, const char* name, const std::string& value) {
  if (::setxattr(file.c_str(), name, value.data(), value.size(), 0) == 0) return true;
  EXPECT_TRUE(errno == ENOTSUP || errno == EOPNOTSUPP) << name << ": " << std::strerror(errno);
  return false;
}

struct TSeamOff {
  ~TSeamOff() { SetFileSeam({}); }
};

// One part copied whole into `target`.
struct TOnePart {
  TTempDir Dir;
  std::vector<std::uint8_t> Bytes = MakeGopStream(100000, {}, 4);
  std::string Part = Dir.Write("part.mpg", Bytes);

  TJoinOutcome CopyInto(const std::string& target, TRecordingHost& host) const {
    TJoinReport report;
    return CopyRanges({{Part, 0, Bytes.size(), true}}, target, host, report);
  }
};

}  // namespace

TEST(TargetFile, IsWrittenUnderAHiddenNameBesideTheTargetAndRenamedAtTheEnd) {
  TOnePart p;
  const std::string target = p.Dir.Write("film.mpg", {1, 2, 3});
  TRecordingHost host;
  std::vector<std::string> seen;  // the folder and the pending name, at the first stop check
  mode_t modeWhileWritten = 0;
  host.OnStopCheck = [&] {
    if (!seen.empty()) return;
    seen = DirEntries(p.Dir.Path());
    seen.push_back(PendingTemporaryTarget() ? PendingTemporaryTarget() : "none");
    struct stat st {};
    if (::stat(seen.back().c_str(), &st) == 0) modeWhileWritten = st.st_mode & 07777;
    EXPECT_EQ(ReadAll(target), (std::vector<std::uint8_t>{1, 2, 3}));
  };
  ASSERT_EQ(p.CopyInto(target, host), TJoinOutcome::Completed);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_TRUE(std::regex_match(seen[0], std::regex(R"(\.film\.mpg\.morlint-[A-Za-z0-9]{6})")))
      << seen[0];
  EXPECT_EQ(modeWhileWritten, 0600u);  // no one else reads the film before it is whole
  EXPECT_EQ(seen[1], "film.mpg");
  EXPECT_EQ(seen[3], p.Dir.File(seen[0]));
  EXPECT_EQ(PendingTemporaryTarget(), nullptr);
  EXPECT_EQ(ReadAll(target), p.Bytes);
  EXPECT_EQ(DirEntries(p.Dir.Path()), (std::vector<std::string>{"film.mpg", "part.mpg"}));
}

// As open(..., 0666) makes it: the reference file is made so beside it.
TEST(TargetFile, ANewTargetGetsTheModeAndAclANewFileGetsThere) {
  struct TCase {
    const char* What;
    mode_t Umask;
    bool FolderAcl;
  };
  const TCase cases[] = {{"umask 027", 027, false}, {"the folder's default ACL", 022, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TOnePart p;
    const std::string folder = p.Dir.File("out");
    fs::create_directory(folder);
    if (c.FolderAcl && !SetAttribute(folder, DefaultAcl, ReadableByNobody)) continue;
    const mode_t saved = ::umask(c.Umask);
    TRecordingHost host;
    const TJoinOutcome outcome = p.CopyInto(folder + "/film.mpg", host);
    const int reference =
        ::open((folder + "/reference").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    ::umask(saved);
    ASSERT_EQ(outcome, TJoinOutcome::Completed);
    ASSERT_GE(reference, 0);
    ::close(reference);
    struct stat film {
    }, expected{};
    ASSERT_EQ(::stat((folder + "/film.mpg").c_str(), &film), 0);
    ASSERT_EQ(::stat((folder + "/reference").c_str(), &expected), 0);
    EXPECT_EQ(film.st_mode & 07777, expected.st_mode & 07777);
    if (!c.FolderAcl) {
      EXPECT_EQ(film.st_mode & 07777, 0640u);
    }
    EXPECT_EQ(Attribute(folder + "/film.mpg", AccessAcl),
              Attribute(folder + "/reference", AccessAcl));
    EXPECT_EQ(Attribute(folder + "/film.mpg", AccessAcl) != "none", c.FolderAcl);
  }
}

// Root may give any owner; a user keeps his own.
TEST(TargetFile, AReplacedFileKeepsItsOwnerAndMode) {
  const bool root = ::geteuid() == 0;
  struct TCase {
    mode_t Mode;
    uid_t Owner;
    gid_t Group;
  };
  const TCase cases[] = {
      {0600, root ? Nobody : ::geteuid(), root ? Nobody : ::getegid()},
      {0755, ::geteuid(), ::getegid()},
      {04750, ::geteuid(), root ? Nobody : ::getegid()},  // the set-id bit outlives the chown
      {0444, ::geteuid(), ::getegid()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Mode);
    TOnePart p;
    const std::string target = p.Dir.Write("film.mpg", {1, 2, 3});
    ASSERT_EQ(::chown(target.c_str(), c.Owner, c.Group), 0);
    ASSERT_EQ(::chmod(target.c_str(), c.Mode), 0);
    TRecordingHost host;
    ASSERT_EQ(p.CopyInto(target, host), TJoinOutcome::Completed);
    EXPECT_EQ(ReadAll(target), p.Bytes);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.Mode);
    EXPECT_EQ(st.st_uid, c.Owner);
    EXPECT_EQ(st.st_gid, c.Group);
  }
}

TEST(TargetFile, AReplacedFileKeepsItsAttributesAndAcl) {
  TOnePart p;
  const std::string target = p.Dir.Write("film.mpg", {1, 2, 3});
  const bool user = SetAttribute(target, "user.morlint.note", "Teil 1 bis 3");
  const bool acl = SetAttribute(target, AccessAcl, ReadableByNobody);
  if (!user && !acl) GTEST_SKIP() << "the file system takes no extended attributes";
  TRecordingHost host;
  ASSERT_EQ(p.CopyInto(target, host), TJoinOutcome::Completed);
  EXPECT_EQ(ReadAll(target), p.Bytes);
  if (user) {
    EXPECT_EQ(Attribute(target, "user.morlint.note"), "Teil 1 bis 3");
  }
  if (acl) {
    EXPECT_EQ(Attribute(target, AccessAcl), ReadableByNobody);
  }
}

// A power cut must not leave an empty file where the old film was: its
// replacement is on the disk before the rename, the rename after it.
TEST(TargetFile, AReplacedFileIsFlushedBeforeTheRenameAndANewOneIsNot) {
  struct TCase {
    const char* What;
    bool Replaced;
    std::vector<std::string> Flushes;  // what was flushed, and what the target held then
  };
  const TCase cases[] = {
      {"replaced", true, {"data, old film", "folder, new film"}},
      {"new", false, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TOnePart p;
    const std::string target = p.Dir.File("film.mpg");
    if (c.Replaced) WriteAll(target, {1, 2, 3});
    const TSeamOff seamOff;
    std::vector<std::string> flushes;
    TFileSeam seam;
    seam.Flushed = [&](TFlush what, const std::string& name) {
      EXPECT_EQ(name, target);
      flushes.push_back(std::string(what == TFlush::Data ? "data" : "folder") +
                        (ReadAll(target) == p.Bytes ? ", new film" : ", old film"));
    };
    SetFileSeam(seam);
    TRecordingHost host;
    ASSERT_EQ(p.CopyInto(target, host), TJoinOutcome::Completed);
    EXPECT_EQ(flushes, c.Flushes);
    EXPECT_EQ(ReadAll(target), p.Bytes);
  }
}

// A stop asked for while the data are flushed stops the join before the
// rename: the old film stays and the temporary file goes.
TEST(TargetFile, AStopDuringTheFinalFlushKeepsTheOldFilm) {
  TOnePart p;
  const std::string target = p.Dir.Write("film.mpg", {1, 2, 3});
  const TSeamOff seamOff;
  TRecordingHost host;
  TFileSeam seam;
  seam.Flushed = [&](TFlush what, const std::string&) {
    if (what == TFlush::Data) host.StopAtCheck = host.StopChecks + 1;
  };
  SetFileSeam(seam);
  EXPECT_THROW(p.CopyInto(target, host), TStopped);
  EXPECT_EQ(DirEntries(p.Dir.Path()), (std::vector<std::string>{"film.mpg", "part.mpg"}));
  EXPECT_EQ(ReadAll(target), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(PendingTemporaryTarget(), nullptr);
}

// A name longer than the system takes is refused with its reason before a
// byte is written, though the folders' handles could reach it.
TEST(TargetFile, ANameLongerThanThePathLimitIsRefusedWithItsReason) {
  TOnePart p;
  std::string target = p.Dir.Path();
  while (target.size() < PATH_MAX) target += "/" + std::string(200, 'd');
  target += "/film.mpg";
  TRecordingHost host;
  try {
    p.CopyInto(target, host);
    ADD_FAILURE() << "no error";
  } catch (const TError& e) {
    EXPECT_EQ(e.Code(), SystemError(ENAMETOOLONG));
    EXPECT_EQ(e.FileName(), target);
    EXPECT_EQ(ErrorText(e), target + ": Der Dateiname ist zu lang");
  }
  EXPECT_EQ(DirEntries(p.Dir.Path()), std::vector<std::string>{"part.mpg"});
}

// The file is removed through its folder's handle, not by a path that the
// rename took away.
TEST(TargetFile, AStoppedJoinRemovesItsFileFromAFolderRenamedMeanwhile) {
  TOnePart p;
  fs::create_directory(p.Dir.File("before"));
  const std::string target = p.Dir.Write("before/film.mpg", {1, 2, 3});
  TRecordingHost host;
  host.StopAtCheck = 1;
  host.OnStopCheck = [&] { fs::rename(p.Dir.File("before"), p.Dir.File("after")); };
  EXPECT_THROW(p.CopyInto(target, host), TStopped);
  EXPECT_EQ(DirEntries(p.Dir.File("after")), std::vector<std::string>{"film.mpg"});
  EXPECT_EQ(ReadAll(p.Dir.File("after/film.mpg")), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(PendingTemporaryTarget(), nullptr);
}

// A join killed outright leaves its hidden file; the next one into the folder
// removes it, and only what is surely such a file: ours by name and owner, a
// regular file, its writer gone (it held the lock).
TEST(TargetFile, FilesOfOursThatAKilledJoinLeftAreRemovedByTheNext) {
  TOnePart p;
  const std::vector<std::string> left = {".film.mpg.morlint-Ab12Cd", ".other.mpg.morlint-zz9Y0x"};
  std::vector<std::string> kept = {".film.mpg.backup", "film.mpg.morlint-Ab12Cd",
                                   ".film.mpg.morlint-Ab12C", ".film.mpg.morlint-Held00"};
  for (const std::string& name : left) p.Dir.Write(name, {1});
  for (const std::string& name : kept) p.Dir.Write(name, {2});
  fs::create_directory(p.Dir.File(".film.mpg.morlint-Folder"));
  kept.push_back(".film.mpg.morlint-Folder");
  if (::geteuid() == 0) {
    const std::string foreign = p.Dir.Write(".film.mpg.morlint-Nobody", {3});
    ASSERT_EQ(::chown(foreign.c_str(), Nobody, Nobody), 0);
    kept.push_back(".film.mpg.morlint-Nobody");
  }
  // A join still running holds its lock.
  const int running = ::open(p.Dir.File(".film.mpg.morlint-Held00").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(running, LOCK_EX), 0);
  TRecordingHost host;
  ASSERT_EQ(p.CopyInto(p.Dir.File("film.mpg"), host), TJoinOutcome::Completed);
  ::close(running);
  kept.insert(kept.end(), {"film.mpg", "part.mpg"});
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(DirEntries(p.Dir.Path()), kept);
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
    host.OnStopCheck = [&] {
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

// --no-clobber: a file that takes the name while the join writes is kept,
// whether it came before the last check or between that and the rename.
TEST(TargetFile, KeepingAnExistingTargetRefusesAFileThatCameMeanwhile) {
  enum class TComes { Never, BeforeFinish, JustBeforeTheRename };
  for (const TComes comes : {TComes::Never, TComes::BeforeFinish, TComes::JustBeforeTheRename}) {
    SCOPED_TRACE(static_cast<int>(comes));
    TTempDir dir;
    const std::string target = dir.File("film.mpg");
    const std::vector<std::uint8_t> other = {7, 8, 9};
    bool finished = false;
    int error = 0;
    {
      TTargetFile file(target, true);
      const std::uint8_t data[] = {1, 2, 3, 4};
      ASSERT_EQ(file.Write(data, sizeof data), sizeof data);
      if (comes == TComes::BeforeFinish) WriteAll(target, other);
      finished = file.Finish([&] {
        if (comes == TComes::JustBeforeTheRename) WriteAll(target, other);
      });
      error = file.Error();
    }
    EXPECT_EQ(finished, comes == TComes::Never);
    EXPECT_EQ(error, comes == TComes::Never ? 0 : EEXIST);
    const std::vector<std::uint8_t> ours = {1, 2, 3, 4};
    EXPECT_EQ(ReadAll(target), comes == TComes::Never ? ours : other);
    // Nothing of ours is left beside it.
    EXPECT_EQ(DirEntries(dir.Path()), std::vector<std::string>({"film.mpg"}));
  }
}
