#include "core/target/TargetFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string_view>

#include "core/io/Error.h"
#include "core/target/FileRights.h"

namespace morlint {

namespace {

constexpr std::size_t MaxNameLength = NAME_MAX;
constexpr std::size_t RandomLength = 6;
// No file of a user's own ends like this by chance, so a left one may be removed.
constexpr std::string_view Mark = ".morlint-";
constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The pending temporary file, kept where a signal handler can read it: its
// folder's handle and its name, and for tests the path it was made under.
std::array<char, PATH_MAX + NAME_MAX + 2> gPendingBuffer;
std::atomic<const char*> gPendingPath{nullptr};
std::atomic<const char*> gPendingName{nullptr};
std::atomic<int> gPendingFolder{-1};
static_assert(std::atomic<const char*>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

void SetPending(int folder, const std::string& folderName, const std::string& temporary) {
  const bool whole = folderName.size() + temporary.size() < gPendingBuffer.size();
  const std::string path = whole ? folderName + temporary : temporary;
  std::memcpy(gPendingBuffer.data(), path.c_str(), path.size() + 1);
  gPendingFolder.store(folder);
  gPendingPath.store(gPendingBuffer.data());
  gPendingName.store(gPendingBuffer.data() + (whole ? folderName.size() : 0));
}

// Only this file's own: an abandoned join (CommandThread.h) that ends late
// leaves the next join's temporary file registered.
void ClearPending(const std::string& temporary) {
  const char* pending = gPendingName.load();
  if (pending == nullptr || temporary != pending) return;
  gPendingName.store(nullptr);
  gPendingPath.store(nullptr);
  gPendingFolder.store(-1);
}

std::string RandomLetters() {
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof Letters - 2);
  std::string letters(RandomLength, ' ');
  for (char& c : letters) c = Letters[pick(random)];
  return letters;
}

// ".<name>.morlint-<random>", the name shortened (at a character's start) so
// that the whole fits in one directory entry.
std::string TemporaryNameFor(std::string base) {
  const std::size_t room = MaxNameLength - 1 - Mark.size() - RandomLength;
  if (base.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
    base.resize(cut);
  }
  return "." + base + std::string(Mark) + RandomLetters();
}

bool IsTemporaryName(std::string_view name) {
  if (name.size() < 2 + Mark.size() + RandomLength || name[0] != '.') return false;
  const std::string_view random = name.substr(name.size() - RandomLength);
  return name.substr(name.size() - RandomLength - Mark.size(), Mark.size()) == Mark &&
         random.find_first_not_of(Letters) == std::string_view::npos;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Locks the file just made as `name`; false when a join cleaning up took it
// away before the lock was held.
bool LockAsNamed(int folder, const std::string& name, int fd) {
  while (::flock(fd, LOCK_EX) != 0)
    if (errno != EINTR) return true;  // no locks here: nothing removes it either
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd, &opened) == 0 &&
         ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         SameFile(opened, named);
}

// Removes the temporary files of ours that a killed join left in the folder:
// regular files of this user under our name whose writer no longer holds
// their lock. A failure only leaves them.
void RemoveLeftTemporaries(int folder) {
  const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return;
  DIR* dir = ::fdopendir(listed);
  if (!dir) {
    ::close(listed);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTemporaryName(entry->d_name)) continue;
    // Nothing but a regular file is opened: a device may act on an open.
    struct stat named {};
    if (::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(named.st_mode) || named.st_uid != ::geteuid())
      continue;
    const int fd =
        ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(opened, named))
      ::unlinkat(folder, entry->d_name, 0);
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace

const char* PendingTemporaryTarget() { return gPendingPath.load(); }

void RemovePendingTemporaryTarget() {
  if (const char* name = gPendingName.load()) ::unlinkat(gPendingFolder.load(), name, 0);
}

TTargetFile::TOpened TTargetFile::Open(const std::string& name) {
  if (name.ends_with('/')) ThrowSystemError(EISDIR, name);
  // Written through its folder's handle it could be, but no one could open
  // it by its name afterwards, nor could the join tell its size.
  if (name.size() >= PATH_MAX) ThrowSystemError(ENAMETOOLONG, name);
  TOpened opened;
  TTargetPath& path = opened.Path;
  path = WalkTargetPath(name);
  if (path.Error) throw TError(path.Error, name);
  struct stat st {};
  const bool exists = ::fstatat(path.Folder.Fd(), path.Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) ThrowSystemError(EISDIR, name);
    throw TError(MakeErrorCode(TErrc::NotARegularFile), name);
  }
  // A handle that can also flush the folder; without read rights the walk's one serves.
  if (TFolderHandle readable(::openat(path.Folder.Fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      readable)
    path.Folder = std::move(readable);
  const int folder = path.Folder.Fd();
  RemoveLeftTemporaries(folder);
  // O_EXCL never opens a file that is there already; another random name is tried.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = TemporaryNameFor(path.Name);
    const int fd = ::openat(folder, temporary.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      const int err = errno;
      // Written in place the film could be lost half-way; that is not offered.
      if ((err == EACCES || err == EPERM) && exists &&
          ::faccessat(folder, path.Name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0)
        throw TError(MakeErrorCode(TErrc::FolderTakesNoNewFile), name);
      ThrowSystemError(err, name);
    }
    if (!LockAsNamed(folder, temporary, fd)) {
      ::close(fd);
      continue;
    }
    opened.Fd = fd;
    opened.Temporary = temporary;
    SetPending(folder, path.FolderName, temporary);
    return opened;
  }
  ThrowSystemError(EEXIST, name);
}

TTargetFile::TTargetFile(const std::string& name, bool keepExisting)
    : TTargetFile(name, Open(name), keepExisting) {}

TTargetFile::TTargetFile(const std::string& name, TOpened opened, bool keepExisting)
    : mName(name),
      mPath(std::move(opened.Path)),
      mTemporary(std::move(opened.Temporary)),
      mHandle(opened.Fd),
      mKeepExisting(keepExisting),
      mFile(::dup(opened.Fd), name) {
  if (!mFile.IsOpen()) {
    const int err = errno;
    RemoveTemporary();
    ThrowSystemError(err, name);
  }
}

TTargetFile::~TTargetFile() { RemoveTemporary(); }

void TTargetFile::RemoveTemporary() {
  if (!mTemporary.empty()) {
    ::unlinkat(mPath.Folder.Fd(), mTemporary.c_str(), 0);
    ClearPending(mTemporary);
    mTemporary.clear();
  }
  if (mHandle >= 0) ::close(mHandle);
  mHandle = -1;
}

bool TTargetFile::GiveRights(bool replacing) {
  const int folder = mPath.Folder.Fd();
  if (replacing) {
    const int old = ::openat(folder, mPath.Name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (old >= 0) {
      CopyRights(old, mHandle);
      ::close(old);
    }
    return true;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int err = GiveNewFileRights(folder, TemporaryNameFor(mPath.Name), mHandle);
    if (err == 0) return true;
    if (err == EEXIST) continue;
    if (!IsDiskFullErrno(err)) ThrowSystemError(err, mName);
    mError = err;
    return false;
  }
  ThrowSystemError(EEXIST, mName);
}

int TTargetFile::Rename(int folder) {
  const char* from = mTemporary.c_str();
  const char* to = mPath.Name.c_str();
  if (mKeepExisting) {
    // Atomic where the file system offers it: a file that came since the check stays.
    if (::renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // Elsewhere (some network and FUSE file systems) the check just made must do.
    struct stat st {};
    if (::fstatat(folder, to, &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  }
  return ::renameat(folder, from, folder, to) == 0 ? 0 : errno;
}

bool TTargetFile::Finish(const std::function<void()>& beforeRename) {
  const int folder = mPath.Folder.Fd();
  struct stat st {};
  const bool replacing =
      ::fstatat(folder, mPath.Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
  if (mKeepExisting && replacing) {
    mError = EEXIST;
    return false;
  }
  if (!GiveRights(replacing)) return false;
  // Unflushed, a power cut after the rename could leave an empty file where
  // the old film was. A new name puts nothing at stake and is not slowed.
  if (replacing) {
    if (const int err = FlushData(mHandle, mName)) {
      if (!IsDiskFullErrno(err)) ThrowSystemError(err, mName);
      mError = err;
      return false;
    }
  }
  if (!mFile.Close()) return false;
  if (beforeRename) beforeRename();
  if (const int err = Rename(folder); err != 0) {
    if (err == EEXIST) {
      mError = err;
      return false;
    }
    if (!IsDiskFullErrno(err)) ThrowSystemError(err, mName);
    mError = err;
    return false;
  }
  // Cleared only now: a handler that removes the old name after the rename finds nothing.
  ClearPending(mTemporary);
  mTemporary.clear();
  // The new file has the name now whatever this says; a failure would only
  // mean that the old one might come back after a power cut.
  if (replacing) (void)FlushFolder(folder, mName);
  RemoveTemporary();
  return true;
}

}  // namespace morlint
