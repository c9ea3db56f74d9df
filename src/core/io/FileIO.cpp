#include "core/io/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <system_error>

#include "core/io/AlternateReader.h"
#include "core/io/Error.h"

namespace morlint {

namespace {

std::atomic<std::uint64_t> BytesReadSoFar{0};
std::atomic<std::uint64_t> OpensSoFar{0};

TFileSeam& Faults() {
  static TFileSeam seam;
  return seam;
}

int Flushed(int result, TFlush what, const std::string& name) {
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

// Opens a regular file for reading; raises for anything else.
int OpenRegularFile(const std::string& name) {
  if (Faults().Open)
    if (const int err = Faults().Open(name)) ThrowSystemError(err, name);
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) ThrowSystemError(errno, name);
  struct stat st {};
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
  OpensSoFar.fetch_add(1, std::memory_order_relaxed);
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);  // a hint; its failure changes nothing
#endif
  return fd;
}

struct stat StatusOf(int fd, const std::string& name) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) ThrowSystemError(errno, name);
  return st;
}

TChangeTime ChangeTimeOf(const struct stat& st) {
  return {static_cast<std::int64_t>(st.st_ctim.tv_sec),
          static_cast<std::int64_t>(st.st_ctim.tv_nsec), static_cast<std::uint64_t>(st.st_nlink)};
}

TFileIdentity IdentityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtim.tv_sec),
          static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

TFileIdentity IdentityOf(int fd, const std::string& name) { return IdentityOf(StatusOf(fd, name)); }

}  // namespace

TOpenFile::TOpenFile(const std::string& name, TReadBuffers* buffers)
    : mName(name), mFd(OpenRegularFile(name)), mBuffers(buffers) {
  try {
    const struct stat st = StatusOf(mFd, mName);
    mOpenedAs = IdentityOf(st);
    mOpenedChangeTime = ChangeTimeOf(st);
  } catch (...) {
    ::close(mFd);
    throw;
  }
}

TOpenFile::~TOpenFile() {
  if (mFd >= 0) ::close(mFd);
}

TFileIdentity TOpenFile::Identity() const { return IdentityOf(mFd, mName); }

TChangeTime TOpenFile::ChangeTime() const { return ChangeTimeOf(StatusOf(mFd, mName)); }

bool TOpenFile::Unchanged() const {
  const struct stat st = StatusOf(mFd, mName);
  const TChangeTime now = ChangeTimeOf(st);
  return IdentityOf(st) == mOpenedAs &&
         (now == mOpenedChangeTime || now.Links != mOpenedChangeTime.Links);
}

void TOpenFile::Close() {
  if (mFd < 0) return;
  const int fd = mFd;
  mFd = -1;
  if (::close(fd) != 0) ThrowSystemError(errno, mName);
}

TReadFile::TReadFile(const std::string& name, std::size_t bufferSize)
    : mName(name),
      mBufferSize(bufferSize),
      mBuffer(ProcessReadBuffers().Lend(bufferSize)),
      mData(mBuffer.get()) {
  mFd = OpenRegularFile(name);
}

TReadFile::TReadFile(const TOpenFile& file, std::size_t bufferSize)
    : mName(file.Name()),
      mFd(file.Descriptor()),
      mOwnsFd(false),
      mBufferSize(bufferSize),
      mBuffer((file.Buffers() ? *file.Buffers() : ProcessReadBuffers()).Lend(bufferSize)),
      mData(mBuffer.get()) {}

TReadFile::~TReadFile() {
  mAlternate.reset();  // before the descriptor it reads goes
  if (mFd >= 0 && mOwnsFd) ::close(mFd);
}

std::size_t TReadFile::ReadInto(std::uint8_t* into, std::size_t count, std::uint64_t offset) const {
  for (;;) {
    if (Faults().Read)
      if (const int err = Faults().Read(mName, offset)) ThrowSystemError(err, mName, offset);
    const ssize_t got = ::pread(mFd, into, count, static_cast<off_t>(offset));
    if (got >= 0) {
      BytesReadSoFar.fetch_add(static_cast<std::uint64_t>(got), std::memory_order_relaxed);
      return static_cast<std::size_t>(got);
    }
    if (errno != EINTR) ThrowSystemError(errno, mName, offset);
  }
}

// Reads up to `count` bytes at file offset mBase + `into` into mBuffer[into]; 0 at the end.
std::size_t TReadFile::ReadAt(std::size_t into, std::size_t count) {
  return ReadInto(mBuffer.get() + into, count, mBase + into);
}

void TReadFile::ShareReading(TStudyFactory factory, int buffersInOrder) {
  mStudyFactory = std::move(factory);
  mOwnStudy = mStudyFactory ? mStudyFactory() : nullptr;
  mShareAfter = buffersInOrder;
}

void TReadFile::StartSharing() {
  try {
    if (Faults().Thread)
      if (const int err = Faults().Thread())
        throw std::system_error(err, std::generic_category(), "pthread_create");
    mAlternate = std::make_unique<TAlternateReader>(
        [this](std::uint8_t* into, std::size_t count, std::uint64_t offset) {
          return ReadInto(into, count, offset);
        },
        mStudyFactory, mBase + mBufferSize, mBufferSize);
  } catch (const std::system_error&) {
    // No thread to be had (EAGAIN): this one reads on alone, only slower.
  } catch (const std::bad_alloc&) {
    // No room for the second thread's buffers or stack: likewise.
  }
}

void TReadFile::StopSharing() {
  mFillsInOrder = 0;
  mStudy = nullptr;
  if (!mAlternate) return;
  mAlternate.reset();
  mData = mBuffer.get();
}

bool TReadFile::Fill() {
  ++mFills;
  mBase += mEnd;
  mCur = 0;
  mEnd = 0;
  mStudy = nullptr;
  if (mAlternate) mAlternate->Release();
  if (mStudyFactory && !mAlternate && ++mFillsInOrder == mShareAfter + 1 &&
      TAlternateReader::Worthwhile())
    StartSharing();
  if (mAlternate && mBase == mAlternate->NextOffset()) {
    const TAlternateReader::TBuffer next = mAlternate->Next();
    mData = next.Data != nullptr ? next.Data : mBuffer.get();
    mEnd = next.Size;
    mStudy = next.Study;
    return mEnd > 0;
  }
  mData = mBuffer.get();
  mEnd = ReadAt(0, mBufferSize);
  if (mAlternate && mOwnStudy && mEnd > 0) {
    mOwnStudy->Study(mData, mEnd);
    mStudy = mOwnStudy.get();
  }
  return mEnd > 0;
}

std::size_t TReadFile::Fetch(std::uint64_t position, std::size_t count) {
  count = std::min(count, mBufferSize);
  if (position >= mBase && position + count <= mBase + mEnd) {
    mCur = static_cast<std::size_t>(position - mBase);
    return count;
  }
  StopSharing();
  mBase = position;
  mCur = mEnd = 0;
  while (mEnd < count) {
    const std::size_t got = ReadAt(mEnd, count - mEnd);
    if (got == 0) break;
    mEnd += got;
  }
  return mEnd;
}

void SetFileSeam(TFileSeam seam) { Faults() = std::move(seam); }

std::size_t TReadFile::PeekAt(std::uint64_t offset, std::uint8_t* out, std::size_t count) const {
  std::size_t done = 0;
  while (done < count) {
    const std::size_t got = ReadInto(out + done, count - done, offset + done);
    if (got == 0) break;
    done += got;
  }
  return done;
}

std::uint64_t TReadFile::Size() const { return Identity().Size; }

TFileIdentity TReadFile::Identity() const { return IdentityOf(mFd, mName); }

std::uint64_t TReadFile::TotalBytesRead() { return BytesReadSoFar.load(); }

std::uint64_t TReadFile::TotalOpens() { return OpensSoFar.load(); }

void TReadFile::Seek(std::uint64_t position) {
  if (position >= mBase && position <= mBase + mEnd) {
    mCur = static_cast<std::size_t>(position - mBase);
    return;
  }
  StopSharing();
  mBase = position;
  mCur = mEnd = 0;
}

void TReadFile::Close() {
  // The bytes in hand stay readable; nothing more is read.
  if (mAlternate) mAlternate->Stop();
  if (mFd < 0) return;
  const int fd = mFd;
  mFd = -1;
  if (mOwnsFd && ::close(fd) != 0) ThrowSystemError(errno, mName);
}

int FlushData(int fd, const std::string& name) {
  return Flushed(::fdatasync(fd), TFlush::Data, name);
}

int FlushFolder(int fd, const std::string& name) {
  return Flushed(::fsync(fd), TFlush::Folder, name);
}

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
