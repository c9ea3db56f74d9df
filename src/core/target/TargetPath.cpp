#include "core/target/TargetPath.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <vector>

#include "core/io/Error.h"

namespace morlint {

namespace {

// Links followed before the name counts as a loop, as the system counts.
constexpr int MaxLinkHops = 40;

// The non-empty parts between slashes.
std::deque<std::string> PartsOf(const std::string& path) {
  std::deque<std::string> parts;
  std::size_t begin = 0;
  while (begin < path.size()) {
    std::size_t end = path.find('/', begin);
    if (end == std::string::npos) end = path.size();
    if (end > begin) parts.push_back(path.substr(begin, end - begin));
    begin = end + 1;
  }
  return parts;
}

TFolderHandle OpenFolder(int at, const char* name) {
  return TFolderHandle(::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The walked folder name holds no links, so ".." can take off its last part.
std::string ParentName(const std::string& folderName) {
  if (folderName == "/") return folderName;
  if (folderName.empty() || folderName.ends_with("../")) return folderName + "../";
  const std::size_t slash = folderName.find_last_of('/', folderName.size() - 2);
  return slash == std::string::npos ? std::string() : folderName.substr(0, slash + 1);
}

// The kernel's fs.protected_symlinks rule for a link in `folder`.
bool IsPlanted(int folder, const struct stat& link) {
  struct stat st {};
  if (::fstat(folder, &st) != 0) return true;  // unknown: not followed
  const mode_t publicFolder = S_ISVTX | S_IWOTH;
  return (st.st_mode & publicFolder) == publicFolder && link.st_uid != ::geteuid() &&
         link.st_uid != st.st_uid;
}

TTargetPath Failed(std::error_code code) {
  TTargetPath path;
  path.Error = code;
  return path;
}

}  // namespace

TFolderHandle::~TFolderHandle() {
  if (mFd >= 0) ::close(mFd);
}

TFolderHandle& TFolderHandle::operator=(TFolderHandle&& other) noexcept {
  if (this != &other) {
    if (mFd >= 0) ::close(mFd);
    mFd = other.mFd;
    other.mFd = -1;
  }
  return *this;
}

// One-letter names are assigned as characters: GCC 12 takes a one-letter
// literal for an overlapping copy (-Wrestrict, GCC bug 105329).
TTargetPath WalkTargetPath(const std::string& name) {
  if (name.empty()) return Failed(SystemError(ENOENT));
  TTargetPath path;
  const bool absolute = name.starts_with('/');
  path.Folder = OpenFolder(AT_FDCWD, absolute ? "/" : ".");
  if (!path.Folder) return Failed(SystemError(errno));
  if (absolute) path.FolderName = '/';
  std::deque<std::string> rest = PartsOf(name);
  int hops = 0;
  while (!rest.empty()) {
    std::string part = std::move(rest.front());
    rest.pop_front();
    const bool last = rest.empty();
    if (last && (part == "." || part == "..")) {
      path.Name = part;  // a folder, which the caller refuses
      return path;
    }
    if (part == ".") continue;
    struct stat st {};
    if (::fstatat(path.Folder.Fd(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT && last) {
        path.Name = part;
        return path;
      }
      return Failed(SystemError(errno));
    }
    if (S_ISLNK(st.st_mode)) {
      if (++hops > MaxLinkHops) return Failed(SystemError(ELOOP));
      if (IsPlanted(path.Folder.Fd(), st)) return Failed(MakeErrorCode(TErrc::PlantedLink));
      std::vector<char> buffer(PATH_MAX);
      const ssize_t length =
          ::readlinkat(path.Folder.Fd(), part.c_str(), buffer.data(), buffer.size());
      if (length < 0) return Failed(SystemError(errno));
      if (static_cast<std::size_t>(length) == buffer.size())
        return Failed(SystemError(ENAMETOOLONG));
      const std::string link(buffer.data(), static_cast<std::size_t>(length));
      if (link.empty()) return Failed(SystemError(ENOENT));
      if (link.starts_with('/')) {
        path.Folder = OpenFolder(AT_FDCWD, "/");
        if (!path.Folder) return Failed(SystemError(errno));
        path.FolderName = '/';
      }
      std::deque<std::string> target = PartsOf(link);
      rest.insert(rest.begin(), target.begin(), target.end());
      if (rest.empty()) rest.push_back(".");  // a link to "/"
      continue;
    }
    if (last) {
      path.Name = part;
      return path;
    }
    if (!S_ISDIR(st.st_mode)) return Failed(SystemError(ENOTDIR));
    TFolderHandle next = OpenFolder(path.Folder.Fd(), part.c_str());
    if (!next) return Failed(SystemError(errno));
    path.Folder = std::move(next);
    path.FolderName = part == ".." ? ParentName(path.FolderName) : path.FolderName + part + "/";
  }
  path.Name = '.';  // the name was "/" or only slashes and dots
  return path;
}

}  // namespace morlint
