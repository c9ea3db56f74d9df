#include "core/TargetFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

#include "core/Error.h"

namespace morlint {

namespace {

// Hops of symbolic links followed before the name counts as a loop, as the system counts.
constexpr int MaxLinkHops = 40;
constexpr std::size_t MaxNameLength = NAME_MAX;
constexpr std::size_t RandomLength = 6;

// The pending temporary name, kept where a signal handler can read it.
std::array<char, PATH_MAX> gPendingBuffer;
std::atomic<const char*> gPending{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

void SetPending(const std::string& path) {
  if (path.size() >= gPendingBuffer.size()) return;  // no open() would take it either
  std::memcpy(gPendingBuffer.data(), path.c_str(), path.size() + 1);
  gPending.store(gPendingBuffer.data());
}

// Everything up to and including the last '/'; empty for a bare name.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The name `name` finally stands for once symbolic links in its last part are
// followed; a dangling link gives the name it points to.
std::string FollowLinks(const std::string& name) {
  std::string path = name;
  for (int hop = 0; hop < MaxLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::array<char, PATH_MAX> buffer;
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 0) ThrowSystemError(errno, name);
    if (static_cast<std::size_t>(length) == buffer.size()) ThrowSystemError(ENAMETOOLONG, name);
    const std::string link(buffer.data(), static_cast<std::size_t>(length));
    path = link.starts_with('/') ? link : FolderOf(path) + link;
  }
  ThrowSystemError(ELOOP, name);
}

std::string RandomLetters() {
  static constexpr char Letters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof Letters - 2);
  std::string letters(RandomLength, ' ');
  for (char& c : letters) c = Letters[pick(random)];
  return letters;
}

// ".<name>.<random>" in the folder of `finalName`, the name shortened (at a
// character's start) so that the whole fits in one directory entry.
std::string TemporaryNameFor(const std::string& finalName) {
  const std::string folder = FolderOf(finalName);
  std::string base = finalName.substr(folder.size());
  const std::size_t room = MaxNameLength - RandomLength - 2;
  if (base.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
    base.resize(cut);
  }
  return folder + "." + base + "." + RandomLetters();
}

}  // namespace

const char* PendingTemporaryTarget() { return gPending.load(); }

TTargetFile::TOpened TTargetFile::Open(const std::string& name) {
  TOpened opened;
  opened.FinalName = FollowLinks(name);
  struct stat st {};
  if (::stat(opened.FinalName.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) ThrowSystemError(EISDIR, name);
    throw TError(MakeErrorCode(TErrc::NotARegularFile), name);
  }
  // O_EXCL never opens a file that is there already; another random name is tried.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = TemporaryNameFor(opened.FinalName);
    // 0666 less the umask, as any new file gets.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      opened.Temporary = temporary;
      opened.Fd = fd;
      SetPending(temporary);
      return opened;
    }
    if (errno != EEXIST) ThrowSystemError(errno, name);
  }
  ThrowSystemError(EEXIST, name);
}

TTargetFile::TTargetFile(const std::string& name) : TTargetFile(name, Open(name)) {}

TTargetFile::TTargetFile(const std::string& name, TOpened opened)
    : mName(name),
      mFinalName(std::move(opened.FinalName)),
      mTemporary(std::move(opened.Temporary)),
      mFile(opened.Fd, name) {}

TTargetFile::~TTargetFile() { RemoveTemporary(); }

void TTargetFile::RemoveTemporary() {
  if (mTemporary.empty()) return;
  ::unlink(mTemporary.c_str());
  gPending.store(nullptr);
  mTemporary.clear();
}

bool TTargetFile::Finish() {
  if (!mFile.Close()) return false;
  if (::rename(mTemporary.c_str(), mFinalName.c_str()) != 0) {
    const int err = errno;
    if (!IsDiskFullErrno(err)) ThrowSystemError(err, mName);
    mError = err;
    return false;
  }
  // Cleared only now: a handler that unlinks the old name after the rename finds nothing.
  gPending.store(nullptr);
  mTemporary.clear();
  return true;
}

}  // namespace morlint
