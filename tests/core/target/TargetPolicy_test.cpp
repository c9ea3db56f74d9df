// The one target policy: only a new name or a regular file that is none of the parts.

#include "core/target/TargetPolicy.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>

#include "support/TempDir.h"

using namespace morlint;

TEST(TargetPolicy, AdmitsOnlyANewNameOrARegularFileThatIsNoPart) {
  TTempDir dir;
  const std::string a = dir.Write("a.mpg", {1, 2, 3});
  const std::string b = dir.Write("b.mpg", {4, 5, 6});
  const std::string other = dir.Write("other.mpg", {7});
  std::filesystem::create_directory(dir.File("sub"));
  std::filesystem::create_symlink(b, dir.File("link.mpg"));
  std::filesystem::create_hard_link(a, dir.File("hard.mpg"));
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = dir.File("socket");
  socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  TSourceList parts(2);
  parts[0].FileName = a;
  parts[1].FileName = b;

  using F = TTargetFault;
  const std::vector<std::pair<std::string, TTargetFault>> cases = {
      {dir.File("new.mpg"), F::None},
      {other, F::None},
      {dir.File("missing/new.mpg"), F::None},  // creating it reports the error
      {"", F::NoName},
      {dir.File("new/"), F::EndsInSlash},
      {dir.Path() + "/sub/", F::EndsInSlash},
      {dir.File("sub"), F::IsFolder},
      {dir.File("fifo"), F::NotRegular},
      {socketPath, F::NotRegular},
      {"/dev/null", F::NotRegular},
      {a, F::IsASource},
      {dir.Path() + "/sub/../b.mpg", F::IsASource},
      {dir.Path() + "//./a.mpg", F::IsASource},
      {dir.File("link.mpg"), F::IsASource},
      {dir.File("hard.mpg"), F::IsASource},
  };
  for (const auto& [target, fault] : cases) EXPECT_EQ(CheckTarget(target, parts), fault) << target;
  // Without the parts, only the name and the kind of file count.
  EXPECT_EQ(CheckTarget(a), F::None);
  ::close(sock);
}
