// Preloaded into morlint-cli by tests (LD_PRELOAD): fails the opening of one
// file, or its read at one offset, as a foreign user's file or a broken disk
// would. MORLINT_READ_FAULT="<errno>:open:<path>" or "<errno>:<offset>:<path>".
// An errno of 0 holds the read at the offset for a minute instead, as a dead
// network share would, after creating the file named by MORLINT_READ_HELD.

// Both the 32-bit and the 64-bit names are defined here, so the headers must
// not turn one into the other.
#undef _FILE_OFFSET_BITS

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct TFault {
  bool Active = false;
  int Errno = 0;
  bool AtOpen = false;
  off64_t Offset = 0;
  std::string Path;
};

const TFault& Fault() {
  static const TFault fault = [] {
    TFault f;
    const char* setting = std::getenv("MORLINT_READ_FAULT");
    if (!setting) return f;
    const std::string text = setting;
    const std::size_t first = text.find(':'), second = text.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) return f;
    f.Errno = std::atoi(text.substr(0, first).c_str());
    const std::string where = text.substr(first + 1, second - first - 1);
    f.AtOpen = where == "open";
    if (!f.AtOpen) f.Offset = static_cast<off64_t>(std::strtoll(where.c_str(), nullptr, 10));
    f.Path = text.substr(second + 1);
    f.Active = true;
    return f;
  }();
  return fault;
}

bool IsFaultyFd(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[4096];
  const ssize_t length = ::readlink(link, path, sizeof path - 1);
  return length > 0 && std::string(path, static_cast<std::size_t>(length)) == Fault().Path;
}

template <typename T>
T Next(const char* name) {
  return reinterpret_cast<T>(::dlsym(RTLD_NEXT, name));
}

int OpenWith(const char* name, const char* path, int flags, va_list args) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) mode = static_cast<mode_t>(va_arg(args, int));
  if (Fault().Active && Fault().AtOpen && Fault().Path == path) {
    errno = Fault().Errno;
    return -1;
  }
  return Next<int (*)(const char*, int, ...)>(name)(path, flags, mode);
}

std::atomic<bool> gHeldOnce{false};

void Hold() {
  if (const char* marker = std::getenv("MORLINT_READ_HELD"))
    ::close(Next<int (*)(const char*, int, ...)>("open")(marker, O_WRONLY | O_CREAT, 0600));
  ::sleep(60);
}

bool FailsRead(int fd, off64_t offset) {
  if (!Fault().Active || Fault().AtOpen || offset != Fault().Offset || !IsFaultyFd(fd))
    return false;
  if (Fault().Errno == 0) {
    if (!gHeldOnce.exchange(true)) Hold();
    return false;
  }
  errno = Fault().Errno;
  return true;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = OpenWith("open", path, flags, args);
  va_end(args);
  return fd;
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = OpenWith("open64", path, flags, args);
  va_end(args);
  return fd;
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  if (FailsRead(fd, offset)) return -1;
  return Next<ssize_t (*)(int, void*, size_t, off_t)>("pread")(fd, buffer, count, offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset) {
  if (FailsRead(fd, offset)) return -1;
  return Next<ssize_t (*)(int, void*, size_t, off64_t)>("pread64")(fd, buffer, count, offset);
}

}  // extern "C"
