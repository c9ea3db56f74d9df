#include "FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Errors.h"

TReadFile::TReadFile(const std::string& name, std::size_t bufferSize) : Buffer(bufferSize) {
  // Without O_NONBLOCK opening a named pipe would wait for a writer forever.
  Fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (Fd < 0) RaiseInOutErrorFromErrno(errno);
  struct stat st {};
  if (::fstat(Fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    ::close(Fd);
    Fd = -1;
    RaiseInOutErrorFromErrno(err);
  }
  ::fcntl(Fd, F_SETFL, ::fcntl(Fd, F_GETFL) & ~O_NONBLOCK);
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(Fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

TReadFile::~TReadFile() {
  if (Fd >= 0) ::close(Fd);
}

bool TReadFile::Fill() {
  Base += End;
  Cur = End = 0;
  for (;;) {
    const ssize_t got = ::pread(Fd, Buffer.data(), Buffer.size(), static_cast<off_t>(Base));
    if (got >= 0) {
      End = static_cast<std::size_t>(got);
      return End > 0;
    }
    if (errno != EINTR) RaiseInOutErrorFromErrno(errno);
  }
}

void TReadFile::Seek(std::uint64_t position) {
  if (position >= Base && position <= Base + End) {
    Cur = static_cast<std::size_t>(position - Base);
    return;
  }
  Base = position;
  Cur = End = 0;
}

void TReadFile::Close() {
  if (Fd < 0) return;
  const int fd = Fd;
  Fd = -1;
  if (::close(fd) != 0) RaiseInOutErrorFromErrno(errno);
}

bool IsDiskFullErrno(int err) { return err == ENOSPC || err == EDQUOT || err == EFBIG; }

TWriteFile::TWriteFile(const std::string& name) {
  // A named pipe without a reader fails (ENXIO) instead of blocking the open.
  Fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
  if (Fd < 0) RaiseInOutErrorFromErrno(errno);
  ::fcntl(Fd, F_SETFL, ::fcntl(Fd, F_GETFL) & ~O_NONBLOCK);
}

TWriteFile::~TWriteFile() {
  if (Fd >= 0) ::close(Fd);
}

std::size_t TWriteFile::Write(const std::uint8_t* data, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t put = ::write(Fd, data + done, count - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else if (put == 0 || IsDiskFullErrno(errno)) {
      break;
    } else {
      RaiseInOutErrorFromErrno(errno);
    }
  }
  return done;
}

bool TWriteFile::Close() {
  if (Fd < 0) return true;
  const int fd = Fd;
  Fd = -1;
  if (::close(fd) == 0) return true;
  if (IsDiskFullErrno(errno)) return false;
  RaiseInOutErrorFromErrno(errno);
}
