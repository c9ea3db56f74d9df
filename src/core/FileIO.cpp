/*
 * Wraps POSIX descriptors for buffered reading and for writing that reports a full disk as a
 * result instead of throwing. TReadFile fills a page-aligned buffer with pread at an absolute
 * offset, so Seek and Fill only move mBase, mCur and mEnd. Other failures go through
 * ThrowSystemError. A process-wide TFileSeam, set by SetFileSeam, can inject errors at open, read
 * and flush. A shared atomic counter totals every byte read.
 */
#include "core/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

#include "core/Error.h"

namespace morlint {

namespace {

std::atomic<std::uint64_t> BytesReadSoFar{0};

TFileSeam& Faults() {
  static TFileSeam seam;
  return seam;
}

int Flushed(int result, TFlush what, const std::string& name) {
  // A flush that the file system does not support (EINVAL, ENOTSUP) counts as done. The seam's
  // Flushed hook runs only after a flush that succeeded.
  const int err = result == 0 || errno == EINVAL || errno == ENOTSUP ? 0 : errno;
  if (err == 0 && Faults().Flushed) Faults().Flushed(what, name);
  return err;
}

// Opening with O_NONBLOCK keeps a named pipe from blocking the open; reads and
// writes on the regular file afterwards must block as usual.
void ClearNonBlocking(int fd, const std::string& name) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int err = errno;
    ::close(fd);
    ThrowSystemError(err, name);
  }
}

}  // namespace

TReadFile::TReadFile(const std::string& name, std::size_t bufferSize)
    : mName(name), mBufferSize(bufferSize) {
  constexpr std::size_t PageSize = 4096;
  // aligned_alloc needs a size that is a multiple of the alignment, so 10000 becomes 12288 and 0
  // still gets one page. The reads themselves use only the requested mBufferSize.
  const std::size_t rounded = std::max(PageSize, (bufferSize + PageSize - 1) / PageSize * PageSize);
  mBuffer.reset(static_cast<std::uint8_t*>(std::aligned_alloc(PageSize, rounded)));
  if (!mBuffer) throw std::bad_alloc();
  if (Faults().Open)
    if (const int err = Faults().Open(name)) ThrowSystemError(err, name);
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) ThrowSystemError(errno, name);
  struct stat st {};
  // Each failure from here on closes fd itself. mFd is not yet set, and a throwing constructor
  // runs no destructor.
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    ThrowSystemError(err, name);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    if (S_ISDIR(st.st_mode)) ThrowSystemError(EISDIR, name);
    throw TError(MakeErrorCode(TErrc::NotARegularFile), name);
  }
  ClearNonBlocking(fd, name);
  mFd = fd;
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(mFd, 0, 0, POSIX_FADV_SEQUENTIAL);  // a hint; its failure changes nothing
#endif
}

void TReadFile::TFreeBuffer::operator()(std::uint8_t* buffer) const { std::free(buffer); }

TReadFile::~TReadFile() {
  if (mFd >= 0) ::close(mFd);
}

bool TReadFile::Fill() {
  // The old buffer's bytes count as consumed, so mBase moves past them. After a Seek outside the
  // buffer, mEnd is 0 and mBase is already the sought position.
  mBase += mEnd;
  mCur = mEnd = 0;
  for (;;) {
    if (Faults().Read)
      if (const int err = Faults().Read(mName, mBase)) ThrowSystemError(err, mName, mBase);
    const ssize_t got = ::pread(mFd, mBuffer.get(), mBufferSize, static_cast<off_t>(mBase));
    if (got >= 0) {
      mEnd = static_cast<std::size_t>(got);
      BytesReadSoFar.fetch_add(mEnd, std::memory_order_relaxed);
      return mEnd > 0;
    }
    if (errno != EINTR) ThrowSystemError(errno, mName, mBase);
  }
}

void SetFileSeam(TFileSeam seam) { Faults() = std::move(seam); }

// Reads straight into out at an absolute offset, leaving the buffer and cursor untouched.
// Interrupted reads are retried. It returns fewer than count bytes only when the file ends.
std::size_t TReadFile::PeekAt(std::uint64_t offset, std::uint8_t* out, std::size_t count) const {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(mFd, out + done, count - done, static_cast<off_t>(offset + done));
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowSystemError(errno, mName, offset + done);
    }
    done += static_cast<std::size_t>(got);
  }
  BytesReadSoFar.fetch_add(done, std::memory_order_relaxed);
  return done;
}

std::uint64_t TReadFile::Size() const {
  struct stat st {};
  if (::fstat(mFd, &st) != 0) ThrowSystemError(errno, mName);
  return static_cast<std::uint64_t>(st.st_size);
}

std::uint64_t TReadFile::TotalBytesRead() { return BytesReadSoFar.load(); }

void TReadFile::Seek(std::uint64_t position) {
  // The buffer's end is included. There mCur equals mEnd, and the next Fill continues at exactly
  // that position.
  if (position >= mBase && position <= mBase + mEnd) {
    mCur = static_cast<std::size_t>(position - mBase);
    return;
  }
  mBase = position;
  mCur = mEnd = 0;
}

void TReadFile::Close() {
  if (mFd < 0) return;
  const int fd = mFd;
  // Cleared before close, so that a close that throws is not followed by a second close in the
  // destructor.
  mFd = -1;
  if (::close(fd) != 0) ThrowSystemError(errno, mName);
}

int FlushData(int fd, const std::string& name) {
  return Flushed(::fdatasync(fd), TFlush::Data, name);
}

int FlushFolder(int fd, const std::string& name) {
  return Flushed(::fsync(fd), TFlush::Folder, name);
}

bool IsDiskFullErrno(int err) { return err == ENOSPC || err == EDQUOT || err == EFBIG; }

TWriteFile::~TWriteFile() {
  if (mFd >= 0) ::close(mFd);
}

std::size_t TWriteFile::Write(const std::uint8_t* data, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t put = ::write(mFd, data + done, count - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else if (put == 0 || IsDiskFullErrno(errno)) {
      mError = put == 0 ? ENOSPC : errno;  // a device that takes nothing is full
      break;
    } else {
      ThrowSystemError(errno, mName);
    }
  }
  return done;
}

bool TWriteFile::Close() {
  if (mFd < 0) return true;
  const int fd = mFd;
  mFd = -1;
  if (::close(fd) == 0) return true;
  if (IsDiskFullErrno(errno)) {
    mError = errno;
    return false;
  }
  ThrowSystemError(errno, mName);
}

}  // namespace morlint
