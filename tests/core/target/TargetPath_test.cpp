// The walk to a target: links another user put into a public folder are not
// followed, wherever in the path they are; the policy and the target file
// both refuse them.

#include "core/target/TargetPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "core/io/Error.h"
#include "core/target/TargetFile.h"
#include "core/target/TargetPolicy.h"
#include "support/TempDir.h"

using namespace morlint;

namespace {

namespace fs = std::filesystem;

constexpr uid_t Nobody = 65534;

// A link at `at` to `to`, owned by `owner`.
void Link(const std::string& to, const std::string& at, uid_t owner) {
  fs::create_symlink(to, at);
  ASSERT_EQ(::lchown(at.c_str(), owner, owner), 0);
}

}  // namespace

TEST(TargetPath, ALinkInAPublicFolderIsFollowedOnlyWhenItIsOursOrTheFolderOwners) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  TTempDir dir;
  const std::string victim = dir.Write("victim.mpg", {1, 2, 3});
  fs::create_directory(dir.File("sub"));
  const std::string inSub = dir.Write("sub/film.mpg", {4});
  // Public like /tmp: one owned by root, one by nobody; and a private one.
  for (const char* name : {"public", "nobodys"}) {
    fs::create_directory(dir.File(name));
    ASSERT_EQ(::chmod(dir.File(name).c_str(), 01777), 0);
  }
  ASSERT_EQ(::chown(dir.File("nobodys").c_str(), Nobody, Nobody), 0);
  fs::create_directory(dir.File("private"));
  Link(victim, dir.File("public/planted.mpg"), Nobody);
  Link(victim, dir.File("public/ours.mpg"), 0);
  Link(dir.File("sub"), dir.File("public/folder"), Nobody);
  Link(dir.File("public/planted.mpg"), dir.File("private/chain.mpg"), 0);
  Link(victim, dir.File("nobodys/owners.mpg"), Nobody);
  Link(victim, dir.File("private/nobodys.mpg"), Nobody);

  struct TCase {
    std::string Target;
    bool Refused;
    std::string Leads;  // the file it names when followed
  };
  const TCase cases[] = {
      {dir.File("public/planted.mpg"), true, ""},
      {dir.File("public/folder/film.mpg"), true, ""},  // a folder's link on the way
      {dir.File("private/chain.mpg"), true, ""},       // the second hop is planted
      {dir.File("public/ours.mpg"), false, victim},
      {dir.File("nobodys/owners.mpg"), false, victim},
      {dir.File("private/nobodys.mpg"), false, victim},
      {dir.File("public/new.mpg"), false, dir.File("public/new.mpg")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Target);
    const TTargetPath path = WalkTargetPath(c.Target);
    EXPECT_EQ(CheckTarget(c.Target), c.Refused ? TTargetFault::PlantedLink : TTargetFault::None);
    if (!c.Refused) {
      ASSERT_FALSE(path.Error);
      EXPECT_EQ(path.FolderName + path.Name, fs::weakly_canonical(c.Leads).string());
      continue;
    }
    EXPECT_EQ(path.Error, MakeErrorCode(TErrc::PlantedLink));
    // The file walks again when it is created, so a link planted after the check is refused too.
    try {
      TTargetFile file(c.Target);
      ADD_FAILURE() << "created";
    } catch (const TError& e) {
      EXPECT_EQ(e.Code(), MakeErrorCode(TErrc::PlantedLink));
      EXPECT_EQ(e.FileName(), c.Target);
    }
  }
  EXPECT_EQ(fs::file_size(victim), 3u);
  EXPECT_EQ(fs::file_size(inSub), 1u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.File("sub")), fs::directory_iterator()), 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 5);
}
