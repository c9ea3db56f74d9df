#include "core/target/FileRights.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace morlint {

namespace {

constexpr char AccessAcl[] = "system.posix_acl_access";

// The attribute calls take no O_PATH descriptor; its /proc name leads to the file.
std::string ProcName(int fd) {
  char name[32];
  std::snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
  return name;
}

// The value of attribute `name`, or nothing (also when there is none).
bool ReadAttribute(const std::string& file, const char* name, std::vector<char>& value) {
  for (int attempt = 0; attempt < 4; ++attempt) {  // it may grow between the two calls
    const ssize_t size = ::getxattr(file.c_str(), name, nullptr, 0);
    if (size < 0) return false;
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = ::getxattr(file.c_str(), name, value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
  return false;
}

std::vector<std::string> AttributeNames(const std::string& file) {
  std::vector<char> list;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = ::listxattr(file.c_str(), nullptr, 0);
    if (size <= 0) return {};
    list.resize(static_cast<std::size_t>(size));
    const ssize_t got = ::listxattr(file.c_str(), list.data(), list.size());
    if (got >= 0) {
      list.resize(static_cast<std::size_t>(got));
      break;
    }
    if (errno != ERANGE) return {};
    list.clear();
  }
  std::vector<std::string> names;
  for (std::size_t begin = 0; begin < list.size();) {
    const std::string name(list.data() + begin);
    if (!name.empty()) names.push_back(name);
    begin += name.size() + 1;
  }
  return names;
}

}  // namespace

void CopyRights(int from, int to) {
  struct stat st {};
  if (::fstat(from, &st) != 0) return;
  // A user may give the file his group though not its owner; where neither
  // is allowed, the file keeps the joiner's.
  if (::fchown(to, st.st_uid, st.st_gid) != 0 &&
      ::fchown(to, static_cast<uid_t>(-1), st.st_gid) != 0) {
  }
  // An ACL the new file got from its folder is not the old file's.
  (void)::fremovexattr(to, AccessAcl);
  (void)::fchmod(to, st.st_mode & 07777);
  const std::string file = ProcName(from);
  std::vector<char> value;
  for (const std::string& name : AttributeNames(file))
    if (ReadAttribute(file, name.c_str(), value))
      (void)::fsetxattr(to, name.c_str(), value.data(), value.size(), 0);
}

int GiveNewFileRights(int folder, const std::string& probeName, int to) {
  const int probe = ::openat(folder, probeName.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (probe < 0) return errno;
  struct stat st {};
  const bool known = ::fstat(probe, &st) == 0;
  std::vector<char> acl;
  const bool hasAcl = ReadAttribute(ProcName(probe), AccessAcl, acl);
  ::unlinkat(folder, probeName.c_str(), 0);
  ::close(probe);
  if (!known) return 0;  // the file keeps its private mode
  (void)::fremovexattr(to, AccessAcl);
  (void)::fchmod(to, st.st_mode & 07777);
  if (hasAcl) (void)::fsetxattr(to, AccessAcl, acl.data(), acl.size(), 0);
  return 0;
}

}  // namespace morlint
